#pragma once
// Checks of engine rules whose breach is a programming fault, not a game state.
// They are on in every build but Release, where they compile away.
#include <string>
#include <typeinfo>

#ifndef ENG_CHECKS
#define ENG_CHECKS 1
#endif

namespace eng {

// Prints the broken rule and aborts: running on into undefined behaviour would
// crash (if at all) far from the cause.
[[noreturn]] void CheckFailed(const std::string& what);

// A type's readable name ("eng::Camera"), demangled where the compiler allows.
std::string ReadableTypeName(const std::type_info& type);

// A call through a handle that reads null; names the handle's type.
[[noreturn]] void DeadRefFailed(const std::type_info& type, bool wasSet);

}  // namespace eng
