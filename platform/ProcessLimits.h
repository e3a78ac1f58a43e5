#pragma once

// The process's open-file descriptors, which a server of many machines uses up first: every
// served line holds its port, its device lock and its thread's wake-up descriptor.

// Raises the soft limit of open files to the hard one (as far as the system lets it) and
// returns the soft limit in force; -1 when it cannot be read.
long RaiseOpenFileLimit();

// How many more files the process may open under its soft limit; -1 when unknown.
long FreeFileDescriptors();
