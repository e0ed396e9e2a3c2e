/*
 * Ignores SIGXFSZ process-wide, so an oversized write fails instead of killing the process.
 */
#include "filesizesignal.h"

#include <csignal>

namespace qtc {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace qtc
