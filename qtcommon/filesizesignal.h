// A write beyond the file-size limit (ulimit -f) raises SIGXFSZ, whose
// default action ends the process: the program would vanish mid-save,
// leaving a temporary file behind and the operator without a word. With the
// signal ignored the write fails with EFBIG instead, the save removes its
// temporary file and the program says which file was not saved.
#pragma once

namespace qtc {

// Call first thing in main, before any file is written. Process-wide.
void IgnoreFileSizeSignal();

}  // namespace qtc
