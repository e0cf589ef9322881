/*
 * Collects ground triangles and obstacles and turns them into a NavMesh. Build voxelises the
 * ground with Recast, filters it, cuts out the obstacles, erodes by the agent radius and traces
 * polygons, which Detour packs into one tile for NavMesh::Init. FromBaked skips those steps and
 * hands stored tile bytes to the same Init. BakeKey fingerprints the collected input, so it has to
 * be taken after the last Add call, from the same content that Build or FromBaked then uses.
 */
#include "platform/nav/nav_mesh_builder.h"

#ifndef __EMSCRIPTEN__
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log/log.h"
#include "platform/nav/nav_footprint.h"

namespace eng {

namespace {
// Bump whenever Build makes a different mesh from the same input, so no bake
// cached by an older build is read back.
constexpr uint32_t kBakeVersion = 1;
}  // namespace

#ifndef __EMSCRIPTEN__
namespace {

constexpr unsigned short kWalkFlag = 1;

// Owns the Recast stages, so an early return in Build frees whatever exists by then; the free
// functions accept null.
struct RecastData {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastData() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

std::unique_ptr<NavMesh> Fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return nullptr;
}


bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace
#endif

void NavMeshBuilder::Clear() {
  verts_.clear();
  indices_.clear();
  ClearObstacles();
}

// Stores three new vertices per triangle and shares none, so a rectangle adds six.
void NavMeshBuilder::AddGroundTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
  const int base = static_cast<int>(verts_.size());
  verts_.push_back(a);
  verts_.push_back(b);
  verts_.push_back(c);
  // Recast wants walkable triangles wound counter-clockwise seen from above.
  const float ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
  // ny is the upward part of the triangle's normal. When it is negative the triangle faces down,
  // and swapping the last two corners turns it over, so callers may pass either winding.
  if (ny >= 0) {
    indices_.insert(indices_.end(), {base, base + 1, base + 2});
  } else {
    indices_.insert(indices_.end(), {base, base + 2, base + 1});
  }
}

void NavMeshBuilder::AddGroundMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
  int skipped = 0;
  // Stops before an incomplete triple: 7 indices give two triangles and one stray, which the
  // warning counts.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    const int n = static_cast<int>(vertices.size());
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++skipped;
      continue;
    }
    AddGroundTriangle(vertices[static_cast<size_t>(a)], vertices[static_cast<size_t>(b)],
                      vertices[static_cast<size_t>(c)]);
  }
  if (skipped > 0 || indices.size() % 3 != 0)
    Log::Warning("NavMeshBuilder: ground mesh has " + std::to_string(skipped) +
                 " triangles with out-of-range indices and " + std::to_string(indices.size() % 3) +
                 " stray indices; those were left out");
}

void NavMeshBuilder::AddGroundRect(float minX, float minZ, float maxX, float maxZ, float y) {
  if (minX > maxX) std::swap(minX, maxX);
  if (minZ > maxZ) std::swap(minZ, maxZ);
  AddGroundTriangle(Vec3(minX, y, minZ), Vec3(minX, y, maxZ), Vec3(maxX, y, maxZ));
  AddGroundTriangle(Vec3(minX, y, minZ), Vec3(maxX, y, maxZ), Vec3(maxX, y, minZ));
}

void NavMeshBuilder::AddBoxObstacle(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
  // A negative half extent describes the same box, and taking it absolute lets both forms share
  // one bake key. The rotation must have unit length, or turning the corners would also distort
  // them.
  boxes_.push_back({center, glm::abs(halfExtents), glm::normalize(rotation)});
}

void NavMeshBuilder::AddCylinderObstacle(const Vec3& baseCenter, float radius, float height) {
  // A negative height becomes positive: the cylinder still rises from baseCenter and does not hang
  // below it.
  cylinders_.push_back({baseCenter, std::fabs(radius), std::fabs(height)});
}

// Hashes exact values in the order they were added, so the same shapes added in another order make
// another key.
NavBakeKey NavMeshBuilder::BakeKey(const NavBuildSettings& s) const {
  NavBakeKey key;
  key.vertices = static_cast<uint32_t>(verts_.size());
  key.triangles = static_cast<uint32_t>(indices_.size() / 3);
  key.boxes = static_cast<uint32_t>(boxes_.size());
  key.cylinders = static_cast<uint32_t>(cylinders_.size());
  const uint32_t versions[2] = {kBakeVersion, NavMesh::BackendTag()};
  const float settings[] = {s.cellSize,      s.cellHeight,     s.agentRadius,
                            s.agentHeight,   s.agentMaxClimb,  s.agentMaxSlope,
                            s.maxEdgeLength, s.maxSimplificationError, s.minRegionArea,
                            s.mergeRegionArea};
  // Ten floats on both sides. A float added to NavBuildSettings stops the compile here until it is
  // listed above.
  static_assert(sizeof(NavBuildSettings) == sizeof(settings), "every setting goes into the bake key");
  uint64_t h = NavBakeCache::Hash(versions, sizeof versions);
  h = NavBakeCache::Hash(settings, sizeof settings, h);
  // Reads all four counts in one go, so they must stay adjacent in NavBakeKey. Hashing them ahead
  // of the lists fixes where one list ends and the next begins.
  h = NavBakeCache::Hash(&key.vertices, sizeof(uint32_t) * 4, h);
  if (!verts_.empty()) h = NavBakeCache::Hash(verts_.data(), verts_.size() * sizeof(Vec3), h);
  if (!indices_.empty()) h = NavBakeCache::Hash(indices_.data(), indices_.size() * sizeof(int), h);
  for (const Box& b : boxes_) {
    const float f[10] = {b.center.x, b.center.y, b.center.z, b.half.x, b.half.y, b.half.z, b.rot.w, b.rot.x, b.rot.y, b.rot.z};
    h = NavBakeCache::Hash(f, sizeof f, h);
  }
  for (const Cylinder& c : cylinders_) {
    const float f[5] = {c.base.x, c.base.y, c.base.z, c.radius, c.height};
    h = NavBakeCache::Hash(f, sizeof f, h);
  }
  key.hash = h;
  return key;
}

// The browser build bakes its grid in nav_mesh_grid.cpp.
#ifndef __EMSCRIPTEN__
std::unique_ptr<NavMesh> NavMeshBuilder::FromBaked(const NavBuildSettings& s, const uint8_t* bytes, size_t size,
                                                   std::string* error) const {
  if (indices_.empty()) return Fail(error, "no walkable ground was added");
  if (size == 0 || size > static_cast<size_t>(INT_MAX)) return Fail(error, "no mesh data");
  // Detour releases this block itself, so it must come from Detour's allocator, as a copy of the
  // caller's bytes.
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
  if (!data) return Fail(error, "out of memory for the navigation mesh");
  std::memcpy(data, bytes, size);
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  // The bytes hold only the Detour tile; the ground for height look-ups comes from this builder,
  // which must hold the same ground as at the bake. Init owns data from here, also when it fails.
  if (!mesh->Init(data, static_cast<int>(size), s, verts_, indices_, error)) return nullptr;
  return mesh;
}

std::unique_ptr<NavMesh> NavMeshBuilder::Build(const NavBuildSettings& s, std::string* error) const {
  if (indices_.empty()) return Fail(error, "no walkable ground was added");
  // Written as negated comparisons so that NaN is refused too: NaN > 0 is false.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
      !(s.agentMaxClimb >= 0))
    return Fail(error, "cell sizes and agent height must be positive");
  // The bounds and the grid size are derived from these vertices, so a single NaN or infinity
  // would spoil both.
  for (const Vec3& v : verts_)
    if (!Finite(v)) return Fail(error, "ground vertex is not a finite number");

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so rounding does not make the agent smaller
  // or a better climber. The defaults give 18 cells of height, 4 of climb and 2 of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // World areas become cell counts: a cell of 0.15 covers 0.0225, so 0.1 becomes 4 cells and 2.0
  // becomes 88.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(s.mergeRegionArea / (cfg.cs * cfg.cs));
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;

  const float* vptr = &verts_[0].x;
  static_assert(sizeof(Vec3) == sizeof(float) * 3, "vertices are passed to Recast as packed floats");
  const int nv = static_cast<int>(verts_.size());
  const int nt = static_cast<int>(indices_.size() / 3);
  rcCalcBounds(vptr, nv, cfg.bmin, cfg.bmax);
  // One cell of margin so ground edges are not clipped by the grid, and room
  // above for the agent's height.
  for (int k : {0, 2}) {
    cfg.bmin[k] -= cfg.cs;
    cfg.bmax[k] += cfg.cs;
  }
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Multiplied as long long, since the product can overflow int. The limit is 67,108,864 cells, a
  // square of 8192 cells or about 1229 units a side at the default cell size.
  if (static_cast<long long>(cfg.width) * cfg.height > 64LL * 1024 * 1024)
    return Fail(error, "ground is too large for this cell size");

  rcContext ctx(false);
  RecastData rd;
  rd.hf = rcAllocHeightfield();
  if (!rd.hf || !rcCreateHeightfield(&ctx, *rd.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(error, "could not create the heightfield");
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  // Marks only triangles within the slope limit. Steeper ones keep area 0, so they still enter the
  // heightfield as solid but cannot be walked on.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, vptr, nv, indices_.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, vptr, nv, indices_.data(), areas.data(), nt, *rd.hf, cfg.walkableClimb))
    return Fail(error, "could not rasterize the ground");
  // This filter can make spans walkable while the next two only take that away; run after them, it
  // could bring back ledges or low gaps they had removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *rd.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rd.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *rd.hf);

  rd.chf = rcAllocCompactHeightfield();
  if (!rd.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *rd.hf, *rd.chf))
    return Fail(error, "could not build the compact heightfield");

  // Obstacles are cut before erosion, so the agent radius keeps agents off them.
  // A span is blocked when an agent standing on it would overlap the solid.
  for (const Box& b : boxes_) {
    Vec2 hull[16];
    float minY, maxY;
    const int n = nav::BoxFootprint(b, hull, minY, maxY);
    if (n < 3) continue;  // no footprint: a flat sheet seen edge-on
    float poly[8 * 3];
    for (int k = 0; k < n; ++k) {
      poly[k * 3] = hull[k].x;
      poly[k * 3 + 1] = minY;
      poly[k * 3 + 2] = hull[k].y;
    }
    // The range starts an agent's height below the box. For a box from 2.5 to 3 and an agent of
    // 1.8 it blocks floors between 0.7 and 3, while a floor at 0 stays walkable beneath.
    rcMarkConvexPolyArea(&ctx, poly, n, minY - s.agentHeight, maxY, RC_NULL_AREA, *rd.chf);
  }
  for (const Cylinder& c : cylinders_) {
    const float pos[3] = {c.base.x, c.base.y - s.agentHeight, c.base.z};
    rcMarkCylinderArea(&ctx, pos, c.radius, c.height + s.agentHeight, RC_NULL_AREA, *rd.chf);
  }

  // Also draws the walkable area back from the outer edges of the ground, by 2 cells with the
  // defaults.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *rd.chf))
    return Fail(error, "could not erode the walkable area");
  if (!rcBuildDistanceField(&ctx, *rd.chf)) return Fail(error, "could not build the distance field");
  // Regions grow from the distance field, so that must exist first. The border size is 0 because
  // the whole ground is one tile.
  if (!rcBuildRegions(&ctx, *rd.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail(error, "could not build regions");
  rd.cset = rcAllocContourSet();
  if (!rd.cset || !rcBuildContours(&ctx, *rd.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *rd.cset))
    return Fail(error, "could not build contours");
  rd.pmesh = rcAllocPolyMesh();
  if (!rd.pmesh || !rcBuildPolyMesh(&ctx, *rd.cset, cfg.maxVertsPerPoly, *rd.pmesh))
    return Fail(error, "could not build polygons");
  rd.dmesh = rcAllocPolyMeshDetail();
  if (!rd.dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *rd.pmesh, *rd.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *rd.dmesh))
    return Fail(error, "could not build the detail mesh");
  if (rd.pmesh->npolys == 0) return Fail(error, "nothing walkable is left after obstacles and agent radius");
  if (rd.pmesh->nverts >= 0xffff) return Fail(error, "too many polygon vertices for one tile");

  for (int i = 0; i < rd.pmesh->npolys; ++i) {
    // Recast leaves the flags at zero, and with them unset the queries in NavMesh would find no
    // polygon.
    if (rd.pmesh->areas[i] == RC_WALKABLE_AREA) rd.pmesh->areas[i] = 0;
    rd.pmesh->flags[i] = kWalkFlag;
  }

  dtNavMeshCreateParams p{};
  p.verts = rd.pmesh->verts;
  p.vertCount = rd.pmesh->nverts;
  p.polys = rd.pmesh->polys;
  p.polyAreas = rd.pmesh->areas;
  p.polyFlags = rd.pmesh->flags;
  p.polyCount = rd.pmesh->npolys;
  p.nvp = rd.pmesh->nvp;
  p.detailMeshes = rd.dmesh->meshes;
  p.detailVerts = rd.dmesh->verts;
  p.detailVertsCount = rd.dmesh->nverts;
  p.detailTris = rd.dmesh->tris;
  p.detailTriCount = rd.dmesh->ntris;
  // World units here, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  rcVcopy(p.bmin, rd.pmesh->bmin);
  rcVcopy(p.bmax, rd.pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return Fail(error, "could not create the Detour mesh data");

  std::unique_ptr<NavMesh> mesh(new NavMesh());
  // Init takes over data but gets copies of the ground, so the builder can be cleared or reused
  // without touching the mesh.
  if (!mesh->Init(data, size, s, verts_, indices_, error)) return nullptr;
  return mesh;
}

#endif  // __EMSCRIPTEN__

}  // namespace eng
