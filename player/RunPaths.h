// The paths a run is asked to read and write, checked before it starts: a wrong one stops
// the run with one line, instead of a run that plays on and cannot do what it was asked.
// main() checks them all; the runs check each output file again just before writing it.
#pragma once

#include <string>

struct RunOptions;

// Why the run cannot start with these paths, in one line; empty when it can. Creates the
// folders the run writes into (--shots, --writable, --gallery) on the way.
std::string checkRunPaths(const RunOptions& options);

// Why no output file may be written at `path`: something is there that is not a regular
// file (a folder, a device, a pipe), which a write or a rename would clobber or hang on.
// Empty when the path is free or a regular file.
std::string notAnOutputFile(const std::string& path);
