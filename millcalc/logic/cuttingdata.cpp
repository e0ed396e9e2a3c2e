#include "cuttingdata.h"

namespace millcalc {
namespace {
// kGeneratedClassLabels and kGeneratedRows, made from the CSV at build time.
#include "cuttingdata_rows.inc"

static_assert(std::size(kGeneratedClassLabels) == kDiameterClassCount);
}  // namespace

std::span<const char* const> DiameterClasses() { return kGeneratedClassLabels; }
std::span<const TCuttingRow> CuttingData() { return kGeneratedRows; }

}  // namespace millcalc
