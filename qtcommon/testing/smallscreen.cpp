#include "smallscreen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringLiteral>
#include <QStyleOptionButton>
#include <QTest>

namespace qtc::testing {
namespace {

QString NameOf(const QWidget* w) {
  const QString name = w->objectName();
  return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QString Rect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// Widgets inside a scroll area's viewport are brought into view by
// scrolling; the viewport does not count as clipping them.
bool IsScrolledViewport(const QWidget* w) {
  return w->parentWidget() != nullptr && qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) &&
         static_cast<const QAbstractScrollArea*>(w->parentWidget())->viewport() == w;
}

// The part of `w` no parent up to the window cuts off must be all of it.
void CheckInside(const QWidget* w, const QWidget* window, QStringList& problems) {
  QRect r = w->rect();
  for (const QWidget* child = w; child != window; child = child->parentWidget()) {
    const QWidget* parent = child->parentWidget();
    if (parent == nullptr) return;
    // A control inside a scroll area's widget is reachable however far
    // it lies from the viewport; the scroll area itself must be in view.
    if (IsScrolledViewport(parent)) return;
    r.translate(child->pos());
    if (!parent->rect().contains(r)) {
      problems << QStringLiteral("%1: %2 lies outside %3 (%4)")
                      .arg(NameOf(w), Rect(r), NameOf(parent), Rect(parent->rect()));
      return;
    }
  }
}

QString Plain(QString text) {
  text.remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
  return text;
}

// The width and height a one-font text needs, line by line.
QSize TextSize(const QFontMetrics& fm, const QString& text) {
  int width = 0;
  const QStringList lines = text.split('\n');
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  return {width, fm.height() * static_cast<int>(lines.size())};
}

void CheckLabel(const QLabel* label, QStringList& problems) {
  if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
    return;
  const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                    -label->margin());
  if (label->wordWrap()) {
    if (label->heightForWidth(label->width()) > label->height())
      problems << QStringLiteral("%1: the text \"%2\" needs %3 px of height, has %4")
                      .arg(NameOf(label), label->text())
                      .arg(label->heightForWidth(label->width()))
                      .arg(label->height());
    return;
  }
  const QSize need = TextSize(label->fontMetrics(), Plain(label->text()));
  if (need.width() > room.width() || need.height() > room.height())
    problems << QStringLiteral("%1: the text \"%2\" needs %3x%4, has %5x%6")
                    .arg(NameOf(label), label->text())
                    .arg(need.width())
                    .arg(need.height())
                    .arg(room.width())
                    .arg(room.height());
}

void CheckButton(const QAbstractButton* button, QStringList& problems) {
  if (button->text().isEmpty()) return;
  QSize need;
  if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
    need = button->sizeHint();  // indicator, spacing and text, nothing more
  } else {
    // The text and icon with the style's margins; a push button's hint
    // also holds a minimum width that no text needs.
    need = TextSize(button->fontMetrics(), Plain(button->text()));
    if (!button->icon().isNull()) need.rwidth() += button->iconSize().width() + 4;
    QStyleOptionButton option;
    option.initFrom(button);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    need += QSize(margin + 2 * frame, 2 * frame);
  }
  if (need.width() > button->width() || need.height() > button->height())
    problems << QStringLiteral("%1: the text \"%2\" needs %3x%4, has %5x%6")
                    .arg(NameOf(button), button->text())
                    .arg(need.width())
                    .arg(need.height())
                    .arg(button->width())
                    .arg(button->height());
}

}  // namespace

QSize SmallScreenArea() { return {kSmallScreen.width(), kSmallScreen.height() - kTitleBarPx}; }

QStringList SmallScreenProblems(QWidget* window, const QString& shotName) {
  QStringList problems;
  const QSize area = SmallScreenArea();
  window->ensurePolished();
  if (window->layout() != nullptr) window->layout()->activate();
  const QSize least = window->minimumSize().expandedTo(
      window->layout() != nullptr ? window->layout()->totalMinimumSize() : QSize());
  if (least.width() > area.width() || least.height() > area.height())
    problems << QStringLiteral("%1: the smallest size %2x%3 exceeds the screen's %4x%5")
                    .arg(NameOf(window))
                    .arg(least.width())
                    .arg(least.height())
                    .arg(area.width())
                    .arg(area.height());
  // A window manager places a window at the size the program asks for,
  // and one taller than the screen has its bottom off the screen.
  if (window->width() > area.width() || window->height() > area.height())
    problems << QStringLiteral("%1: opens at %2x%3, larger than the screen's %4x%5")
                    .arg(NameOf(window))
                    .arg(window->width())
                    .arg(window->height())
                    .arg(area.width())
                    .arg(area.height());
  window->resize(window->size().boundedTo(area).expandedTo(least));
  window->show();
  if (!QTest::qWaitForWindowExposed(window)) problems << NameOf(window) + ": not shown";
  QCoreApplication::processEvents();

  const QRect screen(QPoint(0, 0), area);
  if (!screen.contains(QRect(QPoint(0, 0), window->size())))
    problems << QStringLiteral("%1: shown at %2x%3, larger than the screen")
                    .arg(NameOf(window))
                    .arg(window->width())
                    .arg(window->height());
  // The edit inside a spin box or combo box is part of it, checked with it.
  const auto inCompound = [window](const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
      if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
    return false;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window) || w->window() != window || inCompound(w)) continue;
    if (IsControl(w)) {
      CheckInside(w, window, problems);
      // A box of one line squeezed below its text's height by the layout
      // (a height fixed by design is the design's; its text is checked
      // below); grids, lists and text areas scroll what they hold.
      const bool oneLine = qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
                           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w);
      const bool fixedHeight = w->minimumHeight() == w->maximumHeight();
      if (oneLine && !fixedHeight && w->height() < std::min(w->minimumSizeHint().height(), w->sizeHint().height()))
        problems << QStringLiteral("%1: %2 px high, needs %3")
                        .arg(NameOf(w))
                        .arg(w->height())
                        .arg(std::min(w->minimumSizeHint().height(), w->sizeHint().height()));
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) CheckLabel(label, problems);
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) CheckButton(button, problems);
  }

  const QString folder = qEnvironmentVariable("CNC_SMALL_SCREEN_SHOTS");
  if (!folder.isEmpty()) {
    QDir().mkpath(folder);
    window->grab().save(QDir(folder).filePath(shotName + QStringLiteral(".png")));
  }
  return problems;
}

}  // namespace qtc::testing
