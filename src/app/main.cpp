#include <cstdio>

int main() {
  std::puts("farm");
  return 0;
}
