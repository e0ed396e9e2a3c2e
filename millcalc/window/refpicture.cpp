#include "refpicture.h"

#include "calctexts.h"
#include "cuttingdata.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace millcalc {
namespace {

// The picture is laid out from its texts, so it follows the font: each
// column as wide as its widest text plus a margin on both sides, each row
// one text line plus the same margin. Space beyond that is shared out
// evenly, up to kMaxStretch times the natural size, so the table fills the
// lower part of the window without turning into a sparse poster; what is
// left over stays around it. Below its natural size the picture is clipped
// rather than shrunk: small text would be misread more easily than a
// missing edge noticed.
//
//                Title
//   +----------+---------+-------------------------------------+
//   | Material | V,m/min | fz, mm, for cutter diameter, mm     |   header rows
//   |          |         | 0.5 | 1–2 | 3–4 | 5–6 | 8–10 | 12–16 |
//   +----------+---------+-----+-----+-----+-----+------+-------+
//   | one row per material ...                                   |
//   +------------------------------------------------------------+
//                Note
constexpr double kMaxStretch = 1.6;
constexpr int kOuterMarginPx = 8;
constexpr int kHeaderRows = 2;

const QColor kGridLine(0x80, 0x80, 0x80);
const QColor kHeaderFill(0xE4, 0xE4, 0xE4);
const QColor kBandFill(0xF2, 0xF5, 0xFA);
const QColor kNoteText(0x80, 0x00, 0x00);  // the calculator's hint colour

QString Utf8(const char* text) { return QString::fromUtf8(text); }

QString SpeedText(const TCuttingRow& row) {
  return Utf8(row.VMinMMin) + QString(QChar(0x2013)) + Utf8(row.VMaxMMin);
}

// Each text keeps a margin of one average character on both sides.
int PadPx(const QFontMetrics& fm) { return fm.averageCharWidth(); }
int NeedPx(const QFontMetrics& fm, const QString& text) { return fm.horizontalAdvance(text) + 2 * PadPx(fm); }

}  // namespace

// Column edges and row edges of the grid in widget pixels, with the title
// and note boxes.
struct TRefPicture::TGrid {
  std::vector<int> ColumnX;  // left edge of each column, then the right edge
  std::vector<int> RowY;     // top edge of each row, then the bottom edge
  QRect Title;
  QRect Note;
};

TRefPicture::TRefPicture(QWidget* parent) : QWidget(parent) {
  setObjectName("imCutData");
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QFont TRefPicture::CellFont(TRefCellKind kind) const {
  QFont f = font();
  if (kind == TRefCellKind::Title || kind == TRefCellKind::Header) f.setBold(true);
  return f;
}

TRefPicture::TGrid TRefPicture::Layout(QSize area) const {
  const QFontMetrics fm(CellFont(TRefCellKind::Material));
  const QFontMetrics bold(CellFont(TRefCellKind::Header));
  const auto rows = CuttingData();
  const auto classes = DiameterClasses();

  int materialPx = NeedPx(bold, Utf8(texts::kRefMaterial));
  int speedPx = NeedPx(bold, Utf8(texts::kRefSpeed));
  int feedPx = 0;
  for (const char* c : classes) feedPx = std::max(feedPx, NeedPx(bold, Utf8(c)));
  for (const TCuttingRow& row : rows) {
    materialPx = std::max(materialPx, NeedPx(fm, Utf8(row.MaterialRu)));
    speedPx = std::max(speedPx, NeedPx(fm, SpeedText(row)));
    for (const char* fz : row.FzMm) feedPx = std::max(feedPx, NeedPx(fm, Utf8(fz)));
  }
  // The feed heading spans all feed columns and must fit across them.
  const int classCount = static_cast<int>(classes.size());
  feedPx = std::max(feedPx, (NeedPx(bold, Utf8(texts::kRefFeed)) + classCount - 1) / classCount);

  const int naturalWidthPx = materialPx + speedPx + classCount * feedPx;
  const int naturalRowPx = bold.height() + fm.averageCharWidth();
  const int lineRowPx = naturalRowPx;  // title and note
  const int gridRows = kHeaderRows + static_cast<int>(rows.size());
  const int naturalHeightPx = 2 * lineRowPx + gridRows * naturalRowPx;

  const int roomW = area.width() - 2 * kOuterMarginPx;
  const int roomH = area.height() - 2 * kOuterMarginPx;
  const double stretchX = std::clamp(double(roomW) / naturalWidthPx, 1.0, kMaxStretch);
  const double stretchY = std::clamp(double(roomH) / naturalHeightPx, 1.0, kMaxStretch);

  TGrid g;
  const int materialW = int(materialPx * stretchX);
  const int speedW = int(speedPx * stretchX);
  const int feedW = int(feedPx * stretchX);
  const int gridW = materialW + speedW + classCount * feedW;
  const int rowH = int(naturalRowPx * stretchY);
  const int gridH = gridRows * rowH;
  // A little air between the table and its note.
  const int noteGapPx = PadPx(fm) / 2;
  const int totalH = 2 * lineRowPx + gridH + noteGapPx;
  const int left = std::max(kOuterMarginPx, (area.width() - gridW) / 2);
  const int top = std::max(kOuterMarginPx, (area.height() - totalH) / 2);

  g.ColumnX = {left, left + materialW};
  g.ColumnX.push_back(g.ColumnX.back() + speedW);
  for (int c = 0; c < classCount; ++c) g.ColumnX.push_back(g.ColumnX.back() + feedW);
  for (int r = 0; r <= gridRows; ++r) g.RowY.push_back(top + lineRowPx + r * rowH);

  // Title and note are centred on the grid, or on the widget if wider.
  const auto lineBox = [&](int y, const QString& text, const QFontMetrics& m) {
    const int w = NeedPx(m, text);
    const int x = w <= gridW ? left + (gridW - w) / 2 : std::max(kOuterMarginPx, (area.width() - w) / 2);
    return QRect(x, y, w, lineRowPx);
  };
  g.Title = lineBox(top, Utf8(texts::kRefTitle), bold);
  g.Note = lineBox(g.RowY.back() + noteGapPx, Utf8(texts::kRefNote), fm);
  return g;
}

QList<TRefCell> TRefPicture::Cells() const {
  const TGrid g = Layout(size());
  const auto& x = g.ColumnX;
  const auto& y = g.RowY;
  const auto box = [](int x0, int y0, int x1, int y1) { return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)); };
  const int classCount = static_cast<int>(DiameterClasses().size());
  const int lastX = x.back();

  QList<TRefCell> cells;
  cells.append({TRefCellKind::Title, g.Title, Utf8(texts::kRefTitle)});
  // Material and V span both header rows; the feed heading spans the classes.
  cells.append({TRefCellKind::Header, box(x[0], y[0], x[1], y[2]), Utf8(texts::kRefMaterial)});
  cells.append({TRefCellKind::Header, box(x[1], y[0], x[2], y[2]), Utf8(texts::kRefSpeed)});
  cells.append({TRefCellKind::Header, box(x[2], y[0], lastX, y[1]), Utf8(texts::kRefFeed)});
  for (int c = 0; c < classCount; ++c)
    cells.append({TRefCellKind::Header, box(x[2 + c], y[1], x[3 + c], y[2]), Utf8(DiameterClasses()[c]), -1, c});

  const auto rows = CuttingData();
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const int top = y[kHeaderRows + r];
    const int bottom = y[kHeaderRows + r + 1];
    cells.append({TRefCellKind::Material, box(x[0], top, x[1], bottom), Utf8(rows[r].MaterialRu), r});
    cells.append({TRefCellKind::Speed, box(x[1], top, x[2], bottom), SpeedText(rows[r]), r});
    for (int c = 0; c < classCount; ++c)
      cells.append({TRefCellKind::Feed, box(x[2 + c], top, x[3 + c], bottom), Utf8(rows[r].FzMm[c]), r, c});
  }
  cells.append({TRefCellKind::Note, g.Note, Utf8(texts::kRefNote)});
  return cells;
}

QSize TRefPicture::sizeHint() const {
  // The natural size: the layout of an area too small to stretch into.
  const TGrid g = Layout(QSize(0, 0));
  return {g.ColumnX.back() - g.ColumnX.front() + 2 * kOuterMarginPx,
          g.Note.bottom() + 1 - g.Title.top() + 2 * kOuterMarginPx};
}

void TRefPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  const TGrid g = Layout(size());
  const QRect gridBox(QPoint(g.ColumnX.front(), g.RowY.front()),
                      QPoint(g.ColumnX.back() - 1, g.RowY.back() - 1));
  p.fillRect(gridBox, Qt::white);
  // Every other material row is banded, so a row can be followed across.
  const int dataRows = static_cast<int>(CuttingData().size());
  for (int r = 1; r < dataRows; r += 2)
    p.fillRect(QRect(QPoint(gridBox.left(), g.RowY[kHeaderRows + r]),
                     QPoint(gridBox.right(), g.RowY[kHeaderRows + r + 1] - 1)),
               kBandFill);

  const QList<TRefCell> cells = Cells();
  for (const TRefCell& cell : cells) {
    if (cell.Kind == TRefCellKind::Header) p.fillRect(cell.Rect, kHeaderFill);
  }
  p.setPen(kGridLine);
  for (const TRefCell& cell : cells) {
    if (cell.Kind != TRefCellKind::Title && cell.Kind != TRefCellKind::Note)
      p.drawRect(cell.Rect);
  }
  for (const TRefCell& cell : cells) {
    p.setFont(CellFont(cell.Kind));
    p.setPen(cell.Kind == TRefCellKind::Note ? kNoteText : QColor(Qt::black));
    const int padPx = PadPx(QFontMetrics(p.font()));
    const Qt::Alignment align =
        cell.Kind == TRefCellKind::Material ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    p.drawText(cell.Rect.adjusted(padPx, 0, -padPx, 0), align, cell.Text);
  }
}

}  // namespace millcalc

#include "moc_refpicture.cpp"
