// Included by exactly one file of a test program whose leak check lets the
// toolkit's own allocations pass: small records the toolkit makes and loses
// wholly inside itself (in functions without symbols, no frame of this
// program's code on their stacks), such as the 24-byte records of its tree
// view while rows are edited and dragged, a tree path its key bindings make
// and drop, those of a submenu chosen through
// its accessible click, and those it keeps about another program's windows.
// Every other test program is checked against the shared list alone.
#pragma once

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgtk-3.so\n";
}
