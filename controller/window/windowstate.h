// The window library's state: the forms, the off-screen pictures, the USB
// worker and the arrow jog's step, one group as the logic's groups are
// (ctlglobals.h). The names the forms use are references to the members.
#pragma once

#include <QImage>

#include <memory>

#include "portring.h"

namespace cncctl {

class TForm1;
class Tform3;
class TForm4;
class TForm5;
class TForm6;

// Contract: GUI thread only. The main window sets Form1 while it is made
// and clears it when it goes; main() makes the four dialogs after it (they
// go with it); the start-up and the tab changes make the pictures and the
// worker, which the shutdown ends; the jog's sliders and edit write
// JogStep. Reset() at a program's exit and between window tests, with no
// window alive and the worker ended.
struct TWindowState {
  TForm1* Form1 = nullptr;  // the main window
  Tform3* form3 = nullptr;  // the run's messages
  TForm4* Form4 = nullptr;  // the end-switch alarm
  TForm5* Form5 = nullptr;  // the tool diameter
  TForm6* Form6 = nullptr;  // the Z-zero search
  // Off-screen images of the preview and the work view, made at start.
  QImage PrevBmp;
  QImage WorkBmp;
  // The USB worker; exists only while the board answers.
  std::unique_ptr<cnc::TMyThread> WorkerThread;
  // Distance of one arrow-button jog, mm.
  double JogStep = 1.0;
  void Reset() { *this = {}; }
};
extern TWindowState WindowState;

inline TForm1*& Form1 = WindowState.Form1;
inline Tform3*& form3 = WindowState.form3;
inline TForm4*& Form4 = WindowState.Form4;
inline TForm5*& Form5 = WindowState.Form5;
inline TForm6*& Form6 = WindowState.Form6;
inline QImage& PrevBmp = WindowState.PrevBmp;
inline QImage& WorkBmp = WindowState.WorkBmp;
inline std::unique_ptr<cnc::TMyThread>& WorkerThread = WindowState.WorkerThread;
inline double& JogStep = WindowState.JogStep;

}  // namespace cncctl
