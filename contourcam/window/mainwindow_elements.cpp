// Element entry: the mouse on the drawing panel, the kind and stage menus,
// the coordinate grid and dialog, the element and contour memos and buttons.
#include "mainwindow.h"

#include "camtexts.h"
#include "camview.h"
#include "cncglobals.h"
#include "element.h"
#include "passes.h"
#include "preview.h"
#include "qnumtext.h"
#include "qpainter_canvas.h"
#include "qtext.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace cam {
namespace {

using qtc::Text;

// Splits the memo's text on newlines. Empty text gives no lines at all, not one empty line. A
// trailing newline gives a final empty line: "G1 X1\n" reads as {"G1 X1", ""}.
std::vector<std::string> LinesOf(const QPlainTextEdit* memo) {
  const QString text = memo->toPlainText();
  if (text.isEmpty()) return {};
  std::vector<std::string> lines;
  for (const QString& line : text.split('\n')) lines.push_back(line.toStdString());
  return lines;
}

// Writes the lines back joined by newlines, with none after the last: {"a", "b"} becomes "a\nb".
// An empty vector gives empty text, which LinesOf reads back as no lines.
QString JoinLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  return list.join('\n');
}

// Below a millionth of a micron of centre offset there is no arc to cut:
// the centre stands on the start point.
constexpr double kMinArcRadiusMm = 1e-9;

// The preview counts as an arc only when its motion is 2 or 3 and its XY centre offset is longer
// than kMinArcRadiusMm. A motion of 2 with IJK (0, 0) is not an arc.
bool IsArc(const cnc::TGCommand& preview) {
  return (preview.Motion == 2 || preview.Motion == 3) &&
         std::hypot(preview.IJK.X, preview.IJK.Y) > kMinArcRadiusMm;
}

}  // namespace

// Builds the kind menu pmTool, the destination menu pmKuda, the four stage labels over p1 and the
// coordinate dialog.
void TForm22::BuildElementEntry() {
  pmTool = new QMenu(this);
  pmTool->setObjectName("pmTool");
  MenuItem11 = pmTool->addAction(Text(texts::kMenuDialog));
  MenuItem10 = pmTool->addAction(Text(texts::kMenuContourOut));
  MenuItem9 = pmTool->addAction(Text(texts::kMenuCloseContour));
  connect(MenuItem11, &QAction::triggered, this, &TForm22::OpenCoordDialog);
  connect(MenuItem10, &QAction::triggered, this, &TForm22::bContFile1Click);
  connect(MenuItem9, &QAction::triggered, this, &TForm22::contZamknClick);
  // The menu's order: G0..G3, the two rectangles, the circle, the drill.
  for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7}) {
    // KindItems is indexed by kind, so pmToolPopup can hide an item by its kind number.
    KindItems[kind] = pmTool->addAction(Text(texts::kKindMenuItems[kind]));
    connect(KindItems[kind], &QAction::triggered, this, [this, kind] { SetElementKind(kind); });
  }
  pmKuda = new QMenu(this);
  pmKuda->setObjectName("pmKuda");
  mDial = pmKuda->addAction(Text(texts::kMenuDialog));
  mCancel = pmKuda->addAction(Text(texts::kMenuCancel));
  InFile = pmKuda->addAction(Text(texts::kMenuInFile));
  InCont = pmKuda->addAction(Text(texts::kMenuInContour));
  connect(mDial, &QAction::triggered, this, &TForm22::OpenCoordDialog);
  connect(mCancel, &QAction::triggered, this, &TForm22::mCancelClick);
  connect(InFile, &QAction::triggered, this, &TForm22::bFileClick);
  connect(InCont, &QAction::triggered, this, &TForm22::bContClick);

  // Each stage label gets a caption, a colour and an object name. All four start hidden at p1's
  // top-left corner. Which of them is visible is the entry state that the mouse handlers test.
  struct Stage { QLabel** panel; const char* caption; const char* color; const char* name; };
  const Stage stages[] = {
      {&pEnd, texts::kStageArcEnd, "aqua", "pEnd"},
      {&pCenter, texts::kStageArcCentre, "yellow", "pCenter"},
      {&pCenter6, texts::kStageCircleCentre, "aqua", "pCenter6"},
      {&pRad, texts::kStageRadius, "yellow", "pRad"},
  };
  for (const Stage& st : stages) {
    *st.panel = new QLabel(Text(st.caption), p1);
    (*st.panel)->setObjectName(st.name);
    (*st.panel)->setStyleSheet(QString("background: %1; color: black; padding: 2px").arg(st.color));
    (*st.panel)->move(2, 2);
    (*st.panel)->adjustSize();
    (*st.panel)->setVisible(false);
  }
  Form23 = new TForm23(this);
}

// Item visibility is refreshed before the menu runs, so the menu matches whether a contour is open
// at that moment.
void TForm22::PopupTool() {
  pmToolPopup();
  RunPopup(pmTool);
}

void TForm22::PopupKuda() {
  pmKudaPopup();
  RunPopup(pmKuda);
}

// Goes through ComboBox1Change, so the document's kind, Edit2's caption and the stage labels all
// follow the combo's new index.
void TForm22::SetElementKind(int32_t kind) {
  ComboBox1->setCurrentIndex(kind);
  ComboBox1Change();
}

// A kind change ends whatever the last kind was shaping: its arc preview
// never outlives it.
void TForm22::ComboBox1Change() {
  // The combo's index is the element kind.
  doc_.ElementKind = ComboBox1->currentIndex();
  Edit2->setText(ComboBox1->currentText());
  pEnd->setVisible(false);
  pCenter->setVisible(false);
  pRad->setVisible(false);
  ArcPreview = cnc::TGCommand{};
  ArcCentreChosen = false;
  if (doc_.ElementKind == kArcCw || doc_.ElementKind == kArcCcw) {
    pEnd->setVisible(true);
  } else {
    // Non-arc kinds start with a zero centre offset. Row 4 of the grid shows IJK. Circles and
    // rounded rectangles later use IJK.X as their radius.
    doc_.CamIJK = cnc::MakePos(0, 0, 0);
    ShowCoordRow(4, doc_.CamIJK);
  }
  // A circle starts in its centre stage.
  pCenter6->setVisible(doc_.ElementKind == kCircle);
}

void TForm22::HideStagePanels() {
  for (QLabel* panel : {pEnd, pCenter, pRad, pCenter6}) panel->setVisible(false);
}

// Grid rows 1 to 4 hold the start, target, relative move and IJK; columns 1 to 3 hold X, Y and Z.
// Here the values are written in general format, while ShowCoordRow writes two decimals.
void TForm22::ShowCoordGrid() {
  const cnc::TPosition rows[] = {doc_.CamStart, doc_.CamTarget, doc_.CamRelative, doc_.CamIJK};
  for (int r = 0; r < 4; ++r) {
    const double v[] = {rows[r].X, rows[r].Y, rows[r].Z};
    for (int c = 0; c < 3; ++c) sgCrd->item(r + 1, c + 1)->setText(qtc::FormatGeneralQ(v[c]));
  }
}

void TForm22::ShowCoordRow(int row, const cnc::TPosition& p) {
  const double v[] = {p.X, p.Y, p.Z};
  for (int c = 0; c < 3; ++c) sgCrd->item(row, c + 1)->setText(qtc::FormatFixedQ(v[c], 2));
}

// Replaces the element memo's text and marks the element changed. It does not redraw, so each
// caller redraws once when it is done.
void TForm22::WriteElement(int32_t kind, cnc::TPosition start, cnc::TPosition target,
                           cnc::TPosition ijk) {
  ElementToGcode(kind, doc_.Element, start, target, ijk, doc_.CompMode);
  Touch(doc_, kElementChanged);
  ShowContourAndElement();
}

// Puts an arc's centre at the chord's midpoint. Start (0, 0) and target (10, 4) give IJK (5, 2), a
// half circle. Other kinds are left unchanged.
void TForm22::HalfChordCentre() {
  if (doc_.ElementKind != kArcCw && doc_.ElementKind != kArcCcw) return;
  doc_.CamIJK.X = (doc_.CamTarget.X - doc_.CamStart.X) / 2;
  doc_.CamIJK.Y = (doc_.CamTarget.Y - doc_.CamStart.Y) / 2;
}

void TForm22::mCancelClick() {
  doc_.Element.clear();
  SetElementKind(kRapid);
  Apply(Touch(doc_, kElementChanged));
}

// With a contour open, the close and contour-out items show, and rapid, circle, drill and both
// rectangles are hidden. Only the line and arc kinds can then be picked.
void TForm22::pmToolPopup() {
  const bool open = !doc_.Contour.empty();
  MenuItem9->setVisible(open);
  MenuItem10->setVisible(open);
  for (int32_t kind : {kRapid, kCircle, kDrillPoint, kRectangle, kRoundedRectangle}) {
    KindItems[kind]->setVisible(!open);
  }
}

// Rapids and drill points can go only to the program file; every other kind can go only to the
// contour.
void TForm22::pmKudaPopup() {
  const bool programOnly = doc_.ElementKind == kRapid || doc_.ElementKind == kDrillPoint;
  InCont->setVisible(!programOnly);
  InFile->setVisible(programOnly);
}

void TForm22::Edit2Click() { PopupTool(); }

void TForm22::Panel8Click() { RunPopup(pmCont); }

// The right button opens the kind menu unless an arc-centre or radius stage is waiting. This
// happens even while the parameter panel is showing. A left press stores the snapped point as the
// pan anchor.
void TForm22::p1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  RedrawIfStale();
  if (button == Qt::RightButton && pCenter->isHidden() && pRad->isHidden()) PopupTool();
  if (!pLeft->isHidden()) return;
  SnapToGrid(x, y);
  if (button == Qt::LeftButton) {
    PanAnchorX = x;
    PanAnchorY = y;
  }
}

// A move repaints only the panel's picture from the finished view image and
// draws the band on top; the program is not interpreted again.
void TForm22::p1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, int x, int y) {
  // Nothing happens while the parameter panel pLeft is showing.
  if (!pLeft->isHidden()) return;
  RedrawIfStale();
  SnapToGrid(x, y);
  const int32_t kind = doc_.ElementKind;
  QImage& panel = p1->Canvas();
  if (pCenter->isHidden() && pRad->isHidden()) {
    if (buttons & Qt::LeftButton) {
      PanDragged = true;
      // Panning moves ViewPan by the drag, truncated toward zero to a multiple of kSnapPx. The X
      // and Y deltas are taken with opposite signs.
      cnc::ViewPan.X = ((PanAnchorX - x + cnc::ViewPan.X) / kSnapPx) * kSnapPx;
      cnc::ViewPan.Y = ((y - PanAnchorY + cnc::ViewPan.Y) / kSnapPx) * kSnapPx;
      PanAnchorX = x;
      PanAnchorY = y;
      DrawView(true);
      return;
    }
    // Restores the clean view before the crosshair and band are drawn, so the previous frame's
    // band is erased.
    p1->CopyFrom(viewBitmap_, cnc::ViewRect);
    if (!pFloat->isHidden()) return;
    QPainter painter(&panel);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, y, panel.width(), y);
    painter.drawLine(x, 0, x, panel.height());
    // The band runs from the element's start to the cursor. It is red for a line and cyan
    // otherwise, drawn as a box for the rectangle kinds and not drawn at all for a rapid.
    const cnc::TPositionI s = cnc::WorldToScreen(doc_.CamStart);
    painter.setPen(kind == kLine ? QColor(255, 0, 0) : QColor(0, 255, 255));
    painter.setBrush(Qt::NoBrush);
    if (kind == kRectangle) {
      painter.drawRect(QRect(QPoint(s.X, s.Y), QPoint(x, y)).normalized());
    } else if (kind == kRoundedRectangle) {
      painter.drawRoundedRect(QRect(QPoint(s.X, s.Y), QPoint(x, y)).normalized(), 15, 15);
    } else if (kind != kRapid) {
      painter.drawLine(s.X, s.Y, x, y);
    }
    if (kind == kDrillPoint) {
      // The drill preview uses the cutter radius in pixels. A 6 mm cutter at 4 px per mm gives r =
      // 12.
      const int32_t r = static_cast<int32_t>(std::nearbyint(doc_.Params.CutterDiameter / 2 * cnc::ViewScale.X));
      painter.setPen(QColor(255, 255, 0));
      painter.setBrush(Qt::black);
      painter.drawEllipse(QRect(QPoint(x - r, y - r), QPoint(x + r, y + r)));
      painter.setPen(QColor(0, 255, 255));
      painter.drawLine(x - r, y, x + r, y);
      painter.drawLine(x, y - r, x, y + r);
    }
    painter.end();
    CursorPos = WorldOf(x, y);
    // The cursor keeps the start's Z. Row 3 shows the move relative to the start, and row 2 shows
    // the absolute position.
    CursorPos.Z = doc_.CamStart.Z;
    ShowCoordRow(3, cnc::PosSub(CursorPos, doc_.CamStart));
    ShowCoordRow(2, CursorPos);
    p1->update();
    return;
  }
  if (!pRad->isHidden()) {
    const cnc::TPositionI c = cnc::WorldToScreen(doc_.CamTarget);
    // In the radius stage, r is the larger of the X and Y pixel distances from the centre. For
    // centre (100, 100) and cursor (130, 110), r is 30, which at 4 px per mm stores 7.5 mm in
    // IJK.X. Moves here do not update CursorPos.
    const int32_t r = std::max(std::abs(c.X - x), std::abs(c.Y - y));
    p1->CopyFrom(viewBitmap_, cnc::ViewRect);
    QPainter painter(&panel);
    painter.setPen(QColor(255, 255, 0));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(QPoint(c.X - r, c.Y - r), QPoint(c.X + r, c.Y + r)));
    painter.end();
    p1->update();
    doc_.CamIJK = cnc::MakePos(r / cnc::ViewScale.X, 0, 0);
    ShowCoordRow(4, doc_.CamIJK);
    return;
  }
  // The arc's centre slides along the chord's perpendicular bisector.
  ArcPreview.Motion = static_cast<uint8_t>(kind);
  ArcCentre(ArcPreview, doc_.CamStart, doc_.CamTarget, x, y);
  // Still on the end point's click, the mouse has chosen nothing yet.
  ArcCentreChosen = ArcCentreChosen || x != ArcEndX || y != ArcEndY;
  ShowCoordRow(3, ArcPreview.Delta);
  ShowCoordRow(4, ArcPreview.IJK);
  doc_.CamIJK = ArcPreview.IJK;
  p1->CopyFrom(viewBitmap_, cnc::ViewRect);
  {
    cnc::QPainterCanvas canvas(panel);
    cnc::DrawSegment(canvas, ArcPreview, 0x00FF00);
  }
  p1->update();
}

// Ignored while the float editor or parameter panel is showing, and for the right button. The
// release that ends a pan drag writes nothing.
void TForm22::p1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
  if (!pFloat->isHidden() || !pLeft->isHidden() || button == Qt::RightButton) return;
  RedrawIfStale();
  SnapToGrid(x, y);
  if (PanDragged) {
    PanDragged = false;
    return;
  }
  const int32_t kind = doc_.ElementKind;
  // With rapid as the kind and a contour open, a click writes nothing and offers the kind menu.
  if (kind == kRapid && !doc_.Contour.empty()) {
    PopupTool();
    return;
  }
  auto takeCursor = [this] {
    doc_.CamTarget = CursorPos;
    doc_.CamRelative = cnc::PosSub(doc_.CamTarget, doc_.CamStart);
  };
  // These kinds take the cursor as their target and are written at once. For a circle in its
  // radius stage, CursorPos was not updated by the moves, so the target stays on the centre and
  // the radius comes from IJK.X.
  if (kind == kRapid || kind == kLine || kind == kRectangle || kind == kRoundedRectangle ||
      kind == kCircle) {
    takeCursor();
    // A rounded corner is never smaller than the cutter radius: a 6 mm cutter raises it to at
    // least 3 mm.
    if (kind == kRoundedRectangle && doc_.CamIJK.X < doc_.Params.CutterDiameter / 2) {
      doc_.CamIJK.X = doc_.Params.CutterDiameter / 2;
    }
    WriteElement(kind, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  }
  if (kind == kArcCw || kind == kArcCcw) {
    if (pCenter->isHidden()) {
      takeCursor();
      ArcEndX = x;
      ArcEndY = y;
      ArcCentreChosen = false;
      // The end click writes a rapid to the target, so the end point shows while the centre is
      // being chosen.
      WriteElement(kRapid, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
    } else if (!ArcCentreChosen || !IsArc(ArcPreview)) {
      // No centre chosen for this arc yet, or one that makes no arc: the
      // click places nothing and the centre stage waits for a move.
      return;
    } else {
      WriteElement(ArcPreview.Motion, ArcPreview.Start, ArcPreview.Target, ArcPreview.IJK);
    }
  } else if (kind == kCircle) {
    if (!pCenter6->isHidden()) {
      pCenter6->setVisible(false);
      pRad->setVisible(true);
    } else if (!pRad->isHidden()) {
      pRad->setVisible(false);
      pCenter6->setVisible(true);
    }
  } else if (kind == kDrillPoint) {
    takeCursor();
    WriteElement(kDrillPoint, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  }
  // Arc stages alternate: an end click leads to the centre stage and a written centre click leads
  // back. The early return above skips this flip.
  if (!pEnd->isHidden()) {
    pEnd->setVisible(false);
    pCenter->setVisible(true);
  } else if (!pCenter->isHidden()) {
    pEnd->setVisible(true);
    pCenter->setVisible(false);
  }
  // The coordinate dialog item in pmKuda is hidden for arcs.
  mDial->setVisible(kind != kArcCw && kind != kArcCcw);
  // One redraw for whatever the click wrote: the program may be long.
  RedrawView();
  // The destination menu opens only when no centre or radius click is still pending.
  if (pCenter->isHidden() && pRad->isHidden()) PopupKuda();
}

// Seeds the dialog from grid row 2. During moves that row holds the cursor rounded to two
// decimals. The element is then written and drawn before the dialog opens.
void TForm22::OpenCoordDialog() {
  RedrawIfStale();
  const int32_t kind = doc_.ElementKind;
  const bool radius = kind == kRoundedRectangle || kind == kCircle;
  Form23->bR->setVisible(radius);
  Form23->eR->setVisible(radius);
  Form23->eX->setText(sgCrd->item(2, 1)->text());
  Form23->eY->setText(sgCrd->item(2, 2)->text());
  // The grid holds only numbers this window wrote.
  doc_.CamTarget.X = qtc::ParseFloat(Form23->eX->text()).value_or(doc_.CamTarget.X);
  doc_.CamTarget.Y = qtc::ParseFloat(Form23->eY->text()).value_or(doc_.CamTarget.Y);
  // For every kind, the radius is raised to at least half the cutter diameter.
  if (doc_.Params.CutterDiameter / 2 > doc_.CamIJK.X) doc_.CamIJK.X = doc_.Params.CutterDiameter / 2;
  HalfChordCentre();
  Form23->eR->setText(qtc::FormatGeneralQ(doc_.CamIJK.X));
  WriteElement(kind, doc_.CamStart, doc_.CamTarget, doc_.CamIJK);
  RedrawView();
  Form23->setWindowTitle(ComboBox1->itemText(kind));
  // A call made while the dialog is already running only refreshes the element; it does not open a
  // second dialog.
  if (dialogShowing_) return;
  dialogShowing_ = true;
  RunDialog(Form23);
  dialogShowing_ = false;
  // Once the dialog closes, the element is dropped and the kind returns to rapid, whatever the
  // dialog did.
  HideStagePanels();
  SetElementKind(kRapid);
  doc_.Element.clear();
  mDial->setVisible(true);
  Apply(Touch(doc_, kElementChanged));
}

// syncingMemos_ stops Memo1Change and Memo2Change from reading these texts back in as edits and
// marking the document changed again.
void TForm22::ShowContourAndElement() {
  syncingMemos_ = true;
  Memo2->setPlainText(JoinLines(doc_.Contour));
  Memo1->setPlainText(JoinLines(doc_.Element));
  syncingMemos_ = false;
}

void TForm22::Memo2Change() {
  if (syncingMemos_) return;
  doc_.Contour = LinesOf(Memo2);
  // A typed contour is not redrawn here. The timer or RedrawIfStale draws it later.
  Touch(doc_, kContourChanged);  // redrawn on the next timer tick
}

void TForm22::Memo1Change() {
  if (syncingMemos_) return;
  doc_.Element = LinesOf(Memo1);
  Touch(doc_, kElementChanged);
}

void TForm22::bContClick() {
  const int32_t kind = doc_.ElementKind;
  const TChanges changes = ElementToContour(doc_);
  // ElementToContour may change the document's kind, so the combo and stage labels are resynced to
  // it.
  if (doc_.ElementKind != kind) SetElementKind(doc_.ElementKind);
  Apply(changes);
}

void TForm22::contZamknClick() { Apply(CloseContour(doc_)); }

void TForm22::contEraseClick() {
  // When there is nothing to erase, the document is not touched and nothing is refreshed.
  const bool had = !doc_.Contour.empty() || !doc_.Element.empty();
  doc_.Contour.clear();
  doc_.Element.clear();
  if (had) Apply(Touch(doc_, kContourChanged | kElementChanged));
}

void TForm22::bCallMenuConturClick() {
  // With no contour open, the button shows the shape list instead of the contour menu.
  if (doc_.Contour.empty()) {
    ShowShapeMode();
  } else {
    RunPopup(pmCont);
  }
}

void TForm22::CompensationClick(int32_t code) {
  const TChanges changes = SetCompensation(doc_, code);
  Apply(changes);
  // When SetCompensation reports no change, the view is still redrawn.
  if (!changes) RedrawView();
}

}  // namespace cam
