#pragma once
// Baked navigation meshes kept on disk, so a start whose ground, obstacles and
// settings match the last bake reads the mesh instead of baking it again.
// One file holds one bake, under the key of everything that went into it; a
// file with another key is a miss, and a short or damaged one (its checksum
// covers every byte) is never trusted: the caller bakes and writes it anew.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class NavMesh;
class NavMeshBuilder;
struct NavBuildSettings;

// What a bake depends on: a hash of the whole input and the sizes of its parts.
struct NavBakeKey {
  uint64_t hash = 0;
  uint32_t vertices = 0, triangles = 0, boxes = 0, cylinders = 0;
  bool operator==(const NavBakeKey&) const = default;
};

class NavBakeCache {
 public:
  enum class Result { Hit, Missing, Stale, Damaged, Rejected };

  explicit NavBakeCache(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  // The stored mesh when the file holds a sound bake for `key`; otherwise
  // null, with what was wrong in `result` (and in `why` for a damaged file).
  std::unique_ptr<NavMesh> Load(const NavMeshBuilder& builder, const NavBuildSettings& settings, const NavBakeKey& key,
                                Result& result, std::string* why = nullptr) const;
  // Writes the bake for `key` in place of what the file held (through a
  // temporary file, so a reader never sees half of it).
  bool Store(const NavBakeKey& key, const NavMesh& mesh, std::string* error = nullptr) const;

  // 64-bit FNV-1a, the key's hash and the file's checksum.
  static uint64_t Hash(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);

 private:
  std::string path_;
};

}  // namespace eng
