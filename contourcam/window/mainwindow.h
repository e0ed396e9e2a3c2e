// The contour CAM editor's main window. It shows the document (program list,
// contour memo, hidden element memo) and the ten parameter edits, and wires
// its controls to the plain routines of camparams.h, program.h and
// camdoc.h; tests drive the handlers below directly.
//
// Contract: GUI thread only. FormCreate selects the core's cpCamEditor
// profile and binds the panel-height hook to p1; the window owns the core's
// CAM view globals while it lives.
#pragma once

#include "calcedit.h"
#include "camdoc.h"
#include "camparams.h"
#include "camview.h"
#include "canvaspanel.h"
#include "floatedit.h"
#include "programmodel.h"
#include "textfile.h"

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;
class QToolButton;
class QDialog;
class QAction;

namespace cam {

class TForm22;

// The largest coordinate the coordinate dialog takes, in millimetres: the
// machine's step counters hold 2^31 - 1 steps, which at a fine machine's
// 1000 steps per millimetre is 2,147,483 mm. A larger number would be
// written as a move no counter can count.
inline constexpr double kMaxCoordMm = 2147483.0;

// Where a popup menu of `menu` size opens for a click at `pointer`: beside
// the pointer, never under it (below and right of it, or above and left of
// it where the screen ends), so that the pointer stays over the window as
// the menu maps.
QPoint MenuPointBeside(const QSize& menu, const QPoint& pointer, const QRect& screen);

// A tool button with one of the window's texts, as its panels and the
// coordinate dialog make them.
QToolButton* ToolButton(const char* text, QWidget* parent);

// The coordinate dialog: the current element's target (a circle's centre)
// and radius typed as numbers. Its handlers work on the main window's
// element; a text that is not a number is reported and changes nothing.
class TForm23 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm23(TForm22* owner);

  QLineEdit* eX = nullptr;
  QLineEdit* eY = nullptr;
  QLineEdit* eR = nullptr;
  QToolButton* bX = nullptr;
  QToolButton* bY = nullptr;
  QToolButton* bR = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* BCancel = nullptr;

  // The calculator; tests replace it. Returns the confirmed value.
  std::function<std::optional<double>(QWidget* parent, const QString& title, double value)> AskNumber;

 public slots:
  void bOKClick();
  void bXClick() { CalcClick(eX, 0); }
  void bYClick() { CalcClick(eY, 1); }
  void bRClick() { CalcClick(eR, 2); }
  void eXEditingDone();

 private:
  // field: 0 target X, 1 target Y, 2 radius.
  void CalcClick(QLineEdit* edit, int field);
  std::optional<double> Read(QLineEdit* edit);
  TForm22* owner_;
};

class TForm22 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` holds gcode/ and ust/: the executable's folder in the
  // program, a scratch folder in tests.
  explicit TForm22(const QString& programDir = QCoreApplication::applicationDirPath(),
                   QWidget* parent = nullptr);
  ~TForm22() override;

  TCamDoc& Doc() { return doc_; }
  QString GcodeDir() const { return gcodeDir_; }
  QString UstDir() const { return ustDir_; }
  const QImage& ViewBitmap() const { return viewBitmap_; }
  // The ten parameter texts, e1..e10, as the writers read them: a number
  // typed with a decimal comma comes with a point.
  TParamTexts ParamTexts() const;
  // The same as typed, for cam.par.
  TParamTexts RawParamTexts() const;

  // Popup menus and the coordinate dialog run modally: the chosen item's
  // handler has run when these return. Tests replace them.
  std::function<void(QMenu* menu)> RunPopup;
  std::function<void(QDialog* dialog)> RunDialog;

  // File dialogs; tests replace them. Each returns the chosen file's full
  // name, or an empty string when the operator cancels.
  std::function<QString(QWidget* parent, const QString& folder)> AskOpenName;
  std::function<QString(QWidget* parent, const QString& folder)> AskSaveName;
  // The question before unsaved work would be dropped: Save, Discard or
  // Cancel. A message box; tests may answer it or replace it.
  std::function<QMessageBox::StandardButton(QWidget* parent)> AskSaveChanges;
  // The question before the contour being drawn would be dropped: true to
  // drop it. A message box; tests may answer it or replace it.
  std::function<bool(QWidget* parent)> AskDropContour;
  // The program changed since it was opened, saved or begun.
  bool Modified() const { return doc_.ProgramRevision != savedProgramRevision_; }

  // Left column.
  QWidget* pRight = nullptr;
  QWidget* Panel3 = nullptr;
  QLineEdit* eCode = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QListView* lb1 = nullptr;
  QWidget* pShapes = nullptr;
  QListWidget* lbShapes = nullptr;
  QToolButton* sbUp = nullptr;
  QToolButton* sbDown = nullptr;
  QToolButton* sbDel = nullptr;
  QToolButton* sbDown1 = nullptr;
  QToolButton* sbDown2 = nullptr;
  QToolButton* sbDown3 = nullptr;
  QToolButton* sbRefresh = nullptr;
  QToolButton* sbHide = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel8 = nullptr;
  QWidget* Panel9 = nullptr;
  QToolButton* sb41 = nullptr;
  QToolButton* sb40 = nullptr;
  QToolButton* sb42 = nullptr;
  QPushButton* bCallMenuContur = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  // Right part.
  QWidget* Panel5 = nullptr;
  QWidget* pTop = nullptr;
  QPushButton* bStartP = nullptr;
  QPushButton* bOpen = nullptr;
  QPushButton* bSave = nullptr;
  QCheckBox* ChRel = nullptr;
  QPushButton* Brel = nullptr;
  QLabel* lGlub = nullptr;
  QTableWidget* sgCrd = nullptr;
  cnc::TCanvasPanel* p1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QWidget* pGcode = nullptr;
  QPushButton* bFile = nullptr;
  QPushButton* bCont = nullptr;
  QPushButton* bContFile1 = nullptr;
  QWidget* pState = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton* sbMinus = nullptr;
  QToolButton* sbPlus = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* sbQ3 = nullptr;
  // Parameter panel.
  QWidget* pLeft = nullptr;
  QPushButton* bParOK = nullptr;
  QLabel* Label110 = nullptr;
  QPushButton* bToolFile = nullptr;
  std::array<QLabel*, kParamCount> Labels{};  // Label1 .. Label10
  // e1 .. e10: the calculator edits' line edits, and e9's plain edit.
  std::array<QLineEdit*, kParamCount> Edits{};
  // The calculator edits themselves; none for e9.
  std::array<qtc::TCalcEdit*, kParamCount> CalcEdits{};
  // Float editor.
  QWidget* pFloat = nullptr;
  QLabel* lParam = nullptr;
  QCheckBox* chMinus = nullptr;
  QLabel* Label44 = nullptr;
  QLineEdit* eParam = nullptr;
  QPushButton* bOK = nullptr;
  QSlider* tbFloatHi = nullptr;
  QSlider* tbFloatLo = nullptr;
  int32_t ParamId = 0;
  double ParamValue = 0.0;
  // Menus and timer.
  QMenu* pmCode = nullptr;
  QMenu* pmCont = nullptr;
  QTimer* Timer1 = nullptr;
  // Element entry.
  QMenu* pmTool = nullptr;
  QAction* MenuItem11 = nullptr;  // Диалог
  QAction* MenuItem10 = nullptr;  // contour to program
  QAction* MenuItem9 = nullptr;   // close the contour
  std::array<QAction*, 8> KindItems{};  // MenuItem1..4, 7, 8, 5, 6 by kind
  QMenu* pmKuda = nullptr;
  QAction* mDial = nullptr;
  QAction* mCancel = nullptr;
  QAction* InFile = nullptr;
  QAction* InCont = nullptr;
  QLabel* pEnd = nullptr;
  QLabel* pCenter = nullptr;
  QLabel* pCenter6 = nullptr;
  QLabel* pRad = nullptr;
  TForm23* Form23 = nullptr;

  // The view.
  int32_t ZoomIndex = 6;
  int32_t ViewHeight5 = 0;
  // The element being entered with the mouse.
  cnc::TPosition CursorPos;
  cnc::TGCommand ArcPreview;
  // The arc's centre was chosen by a mouse move off the end point's click
  // since that click: only then does the centre click place the arc.
  bool ArcCentreChosen = false;
  int32_t ArcEndX = 0, ArcEndY = 0;
  int32_t PanAnchorX = 0, PanAnchorY = 0;
  bool PanDragged = false;

 public slots:
  void bStartPClick();
  void bToolFileClick();
  void bOpenClick();
  void bSaveClick();
  void BrelClick();
  void lb1Click();
  void eCodeEditingDone();
  void SpeedButton1Click();
  void mApplyClick();
  void mInsertClick();
  void mDeleteClick();
  void bParOKClick();
  // Opens the float editor for parameter n (1..10): Label1Click .. Label10Click.
  void LabelClick(int32_t n);
  void tbFloatHiChange();
  void chMinusChange() { tbFloatHiChange(); }
  void bOKClick();
  void sbQ3Click();
  // eCode shows the current program line, however the current row changed.
  void lb1CurrentChanged();
  void lGlubClick() { sbQ3Click(); }
  void contParamClick() { sbQ3Click(); }
  void bToolClick() { sbQ3Click(); }
  void Memo2Change();
  void Memo1Change();
  void Timer1Timer();
  // Rebuilds everything the view shows from the document's texts, in full.
  void RedrawView();
  // Turns what a document routine changed into the window's refreshes: the
  // program list, the memos, the shape list and the view.
  void Apply(const TChanges& changes);
  // The same without the redraw, for an action that shows a shape next:
  // showing it redraws once for both.
  void ShowChanges(const TChanges& changes);
  void ZoomAboutPoint(double scale, int32_t px, int32_t py);
  void p1MouseWheel(int delta, int x, int y);
  void sbMinusClick();
  void sbPlusClick();
  void p1Resize();
  void p1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void p1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
  void p1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  // Element entry.
  void SetElementKind(int32_t kind);
  void ComboBox1Change();
  void HideStagePanels();
  void ShowCoordGrid();
  void ShowCoordRow(int row, const cnc::TPosition& p);
  void OpenCoordDialog();
  void mCancelClick();
  void pmToolPopup();
  void pmKudaPopup();
  void Edit2Click();
  void Panel8Click();
  // ElementToGcode of the current element into the element memo.
  void WriteElement(int32_t kind, cnc::TPosition start, cnc::TPosition target, cnc::TPosition ijk);
  // For arcs: the centre half-way along the chord.
  void HalfChordCentre();
  void PopupTool();
  void PopupKuda();

  // Contour passes and drilling.
  void bContFile1Click();
  void bContClick();
  void bFileClick();
  void contZamknClick();
  void contEraseClick();
  void bCallMenuConturClick();
  void sb40Click() { CompensationClick(40); }
  void sb41Click() { CompensationClick(41); }
  void sb42Click() { CompensationClick(42); }

  // Shape list.
  void ShowShapeMode();
  void lbShapesClick();
  void sbUpClick();
  void sbDownClick();
  void sbDelClick();
  void sbDown1Click() { ShapeCompensationClick(40); }
  void sbDown2Click() { ShapeCompensationClick(41); }
  void sbDown3Click() { ShapeCompensationClick(42); }
  void sbRefreshClick();
  void sbHideClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLeftColumn();
  void BuildRightPart();
  void BuildParameterPanel();
  void BuildShapePanel();
  void BuildFloatEditor();
  void CompensationClick(int32_t code);
  void ShapeCompensationClick(int32_t code);
  void RebuildShapeRows();
  int32_t SelectedShape() const;
  void SelectShape(int32_t row);
  // Shows a writer's refusal; true when there was one.
  bool Refused(const std::optional<std::string>& message);
  // Asks before unsaved work would be dropped; true when the action may go on.
  bool ConfirmDiscard();
  // The contour memo holds a contour not yet in the program.
  bool ContourBeingDrawn() const;
  // After "Новый" or "Открыть": kind 0 and an empty line editor.
  void StartAfresh();
  // Refuses, with its message, a typed line the program's file cannot hold.
  bool WritableLine(const std::string& text);
  void ReportUnwritableLines(const std::vector<int32_t>& lines);
  // The save dialog and the atomic save; true when the program was saved.
  bool SaveProgram();
  // Redraws first when the texts changed since the view was drawn (a
  // typed contour waits for the timer), so that a mouse action never
  // starts from an older drawing.
  void RedrawIfStale();
  // Names the lines the controller will refuse, after an open.
  void ReportRefusedLines();
  void FormCreate(const QString& programDir);
  void FormDestroy();
  void LoadCamParams();
  void ReadCamParamsFromEdits();
  void ShowContourAndElement();
  int32_t SelectedLine() const;
  void SelectLine(int32_t index);

  TCamDoc doc_;
  TProgramModel* model_ = nullptr;
  QImage viewBitmap_;
  QString gcodeDir_;
  QString ustDir_;
  TTextFile camParFile_;  // how cam.par goes back: as it was read, or new
  QString savedName_;  // the last file name the save dialog confirmed
  bool destroyed_ = false;
  bool syncingMemos_ = false;
  uint64_t savedProgramRevision_ = 0;
  bool shown_ = false;
  TFloatScale floatScale_;  // HiStep and LoStep of the open parameter
  bool dialogShowing_ = false;
  // The last full redraw: what it drew, the document revision it drew, and
  // the view it drew it in. A redraw of the same revision, parameters,
  // scale and height is a pan: it replays the drawing shifted instead of
  // interpreting the program again; the derived state the document keeps
  // for that revision holds as it is.
  struct TDrawnView {
    bool Valid = false;
    std::vector<TDrawOp> Ops;
    uint64_t Revision = 0;
    double CutDepth = 0, StartHeight = 0, CutterDiameter = 0, Scale = 0;
    int32_t Height = 0;
    cnc::TPositionI Pan;
  } drawn_;
  bool SameAsDrawn() const;
  // The view drawn again; a pan step replays the last drawing when nothing
  // but the pan changed since.
  void DrawView(bool panOnly);
  void BuildElementEntry();
  void ShowStepText();
  // The world point of a snapped panel point.
  cnc::TPosition WorldOf(int32_t x, int32_t y) const;
};

}  // namespace cam
