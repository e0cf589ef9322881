#pragma once
// For tests that draw through a real GL context. The GL driver (Mesa, LLVM)
// keeps allocations until exit and unloads itself before the leak checker
// looks, which leaves anonymous frames nothing can suppress; SDL's D-Bus use
// under X11 holds memory the same way. Pinning the driver's libraries once a
// context exists keeps their names on the stacks, so the sanitizer build skips
// what they hold (the suppressions are in gl_driver.cpp, part of every test
// program) and still catches our own leaks.
namespace farm::test {

void PinGlDriver();

}  // namespace farm::test
