// Contour passes and drilling: the contour written into the program as depth
// passes, the drill peck cycle, the feed-line rule, the retract, and the
// contour and compensation actions. Plain routines on the document.
//
// Pass rule, with s = StartHeight, p = DepthPerPass, d = CutDepth: z starts
// at s - p and falls by repeated subtraction (not multiplication) while it is
// at or above d, one pass at each z; then, when d - p < z, one more pass at
// exactly d. So the last pass is always at d unless a loop pass landed on it;
// for d at or above s there is no pass at all. A written Z is the rule's
// value in plain decimal: binary noise such as -2.8E-17 is written 0.
#pragma once

#include "camdoc.h"
#include "camparams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cam {

// More passes than this would give a program no one could run (and a
// window that stops answering while it is written): the rule refuses it.
inline constexpr int64_t kMaxPasses = 10'000;

// The depths of the pass rule, in order.
std::vector<double> PassDepths(double startHeight, double depthPerPass, double cutDepth);

// Why passes with these parameters are refused (a depth per pass of 0 or
// less never reaches the depth; a depth at or above the start height, most
// often typed without its minus, cuts nothing; too many passes), or nullopt
// when they can be written.
std::optional<std::string> CheckPasses(const TCamParams& params);

// A Z line ("G0 Z" / "G1 Z" + the height) and a feed line ("F" + f).
std::string ZLine(const char* word, double z);
std::string FeedLine(int32_t f);

// "F" + f when f differs from LastFeed, which it then becomes.
void EmitFeed(TCamDoc& doc, int32_t feedMmMin);

// The lift lines for CamStart.Z (slow lift at the vertical feed, then the
// rapid lift) into `out`; CamStart.Z and CamTarget.Z become RapidLift.
void EmitRetract(TCamDoc& doc, std::vector<std::string>& out);

// "Конт->файл": the contour into the program as passes, then the retract
// and the next shape block. Open contours first get their return lines.
// Judges the contour by the texts as they are now (DerivedState). Refuses,
// changing nothing, when the passes cannot be written; nothing for an
// empty contour.
TEdit ContourToProgram(TCamDoc& doc);

// "В контур": the element's lines into the contour. A rounded rectangle's
// or circle's first line, the rapid to the figure, becomes the open shape
// block's start move instead. Clears the element; kinds above 3 leave the
// element kind 0.
TChanges ElementToContour(TCamDoc& doc);

// "В файл": a drill point (kind 7) or a rapid move (kind 0) into the
// program; other kinds are only cleared. The drill re-reads the parameters
// from `texts`. Returns the refusal message, changing nothing, when the
// drill's pecks cannot be written.
TEdit ElementToProgram(TCamDoc& doc, const TParamTexts& texts);

// The drill block for the hole at CamTarget, after re-reading the parameters.
TEdit EmitDrillCycle(TCamDoc& doc, const TParamTexts& texts);

// "Замкнуть": a line back to the contour's start when it is open.
TChanges CloseContour(TCamDoc& doc);

// sb40 / sb41 / sb42: the compensation of the shape being built.
TChanges SetCompensation(TCamDoc& doc, int32_t code);

}  // namespace cam
