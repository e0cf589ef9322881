/*
 * Wraps a single-tile Detour mesh and answers nearest-point, on-mesh and path queries against it.
 * Init must succeed before a query runs: it hands the tile data to Detour, sets up the query
 * object and buckets the input ground on a grid. FindNearestPoint and FindPath snap their points
 * with Detour, then correct the resulting heights through GroundHeight. Path queries write to
 * scratch arrays in Impl although the methods are const, so one mesh cannot serve two at once.
 */
#include "platform/nav/nav_mesh.h"

// The browser build has its own backend (nav_mesh_grid.cpp).
#ifndef __EMSCRIPTEN__

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr int kMaxPathPolys = 512;
constexpr int kMaxQueryNodes = 4096;
}  // namespace

struct NavMesh::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  // Left at Detour's defaults, which pass a polygon only if it has some flag set, so the builder
  // must give each polygon one.
  dtQueryFilter filter;
  // Scratch for path queries, kept so a query never allocates.
  dtPolyRef polys[kMaxPathPolys];
  float straight[kMaxCorners * 3];
  unsigned char straightFlags[kMaxCorners];

  // Input ground, bucketed on a coarse grid for height look-ups.
  std::vector<Vec3> verts;
  std::vector<int> tris;
  float gridMinX = 0, gridMinZ = 0, gridCell = 1;
  int gridW = 0, gridH = 0;
  std::vector<int> cellStart;  // gridW * gridH + 1 offsets into cellTris
  std::vector<int> cellTris;

  // The query points into the mesh, so it goes first. Either pointer may still be null after a
  // failed Init; Detour's free functions accept that.
  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  void BuildGrid() {
    if (tris.empty()) return;
    float minX = verts[static_cast<size_t>(tris[0])].x, maxX = minX;
    float minZ = verts[static_cast<size_t>(tris[0])].z, maxZ = minZ;
    for (int i : tris) {
      const Vec3& v = verts[static_cast<size_t>(i)];
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minZ = std::min(minZ, v.z);
      maxZ = std::max(maxZ, v.z);
    }
    gridMinX = minX;
    gridMinZ = minZ;
    // The longer side gets about 64 cells, and a cell is at least 0.5 wide. Ground of 100 by 20
    // gives cells of 1.5625 and a grid of 65 by 13; the extra cell takes in points on the far
    // edge.
    gridCell = std::max({(maxX - minX) / 64.0f, (maxZ - minZ) / 64.0f, 0.5f});
    gridW = static_cast<int>((maxX - minX) / gridCell) + 1;
    gridH = static_cast<int>((maxZ - minZ) / gridCell) + 1;
    std::vector<int> counts(static_cast<size_t>(gridW * gridH), 0);
    // Visits the cells under the triangle's bounding rectangle, so a triangle may be listed in
    // cells it does not touch; GroundHeight's inside test sorts that out.
    auto forCells = [&](size_t t, auto&& fn) {
      const Vec3& a = verts[static_cast<size_t>(tris[t * 3])];
      const Vec3& b = verts[static_cast<size_t>(tris[t * 3 + 1])];
      const Vec3& c = verts[static_cast<size_t>(tris[t * 3 + 2])];
      int x0 = CellX(std::min({a.x, b.x, c.x})), x1 = CellX(std::max({a.x, b.x, c.x}));
      int z0 = CellZ(std::min({a.z, b.z, c.z})), z1 = CellZ(std::max({a.z, b.z, c.z}));
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) fn(z * gridW + x);
    };
    const size_t nt = tris.size() / 3;
    for (size_t t = 0; t < nt; ++t) forCells(t, [&](int cell) { ++counts[static_cast<size_t>(cell)]; });
    cellStart.assign(counts.size() + 1, 0);
    // Running sums turn counts into offsets: counts 2, 0, 1 give 0, 2, 2, 3, so cell 0 owns
    // entries 0 and 1, cell 1 none and cell 2 entry 2.
    for (size_t i = 0; i < counts.size(); ++i) cellStart[i + 1] = cellStart[i] + counts[i];
    cellTris.assign(static_cast<size_t>(cellStart.back()), 0);
    // Next free slot of each cell. The filling pass must visit the same cells as the counting
    // pass, or entries would spill into a neighbour's range.
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (size_t t = 0; t < nt; ++t)
      forCells(t, [&](int cell) { cellTris[static_cast<size_t>(fill[static_cast<size_t>(cell)]++)] = static_cast<int>(t); });
  }
  // Points outside the ground land in a border cell instead of out of range. Needs a built grid,
  // since clamp requires gridW and gridH of at least 1.
  int CellX(float x) const { return std::clamp(static_cast<int>((x - gridMinX) / gridCell), 0, gridW - 1); }
  int CellZ(float z) const { return std::clamp(static_cast<int>((z - gridMinZ) / gridCell), 0, gridH - 1); }
};

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
// Defined here because deleting Impl needs its full type.
NavMesh::~NavMesh() = default;

bool NavMesh::Init(unsigned char* data, int size, const NavBuildSettings& s, std::vector<Vec3> groundVerts,
                   std::vector<int> groundIndices, std::string* error) {
  settings_ = s;
  impl_->mesh = dtAllocNavMesh();
  if (!impl_->mesh) {
    dtFree(data);
    if (error) *error = "out of memory for the navigation mesh";
    return false;
  }
  if (dtStatusFailed(impl_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // not adopted on failure
    if (error) *error = "Detour rejected the mesh data";
    return false;
  }
  impl_->query = dtAllocNavMeshQuery();
  // By now the mesh owns data through DT_TILE_FREE_DATA, so this failure path must not free it;
  // ~Impl does so with the mesh.
  if (!impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh, kMaxQueryNodes))) {
    if (error) *error = "Detour query set-up failed";
    return false;
  }
  const float r = std::max(2.0f, s.agentRadius * 4.0f);
  searchExtents_ = Vec3(r, std::max(2.0f, s.agentHeight), r);
  impl_->verts = std::move(groundVerts);
  impl_->tris = std::move(groundIndices);
  impl_->BuildGrid();
  return true;
}

// Picks, among the ground triangles above or below (x, z), the height closest to nearY, so stacked
// floors do not mix. nearY itself comes back when no triangle covers the point or the best one is
// further off than agentMaxClimb plus two cell heights, 0.6 with the default settings.
float NavMesh::GroundHeight(float x, float z, float nearY) const {
  const Impl& m = *impl_;
  if (m.gridW == 0) return nearY;
  const int cell = m.CellZ(z) * m.gridW + m.CellX(x);
  float best = nearY;
  float bestGap = INFINITY;
  for (int i = m.cellStart[static_cast<size_t>(cell)]; i < m.cellStart[static_cast<size_t>(cell) + 1]; ++i) {
    const size_t t = static_cast<size_t>(m.cellTris[static_cast<size_t>(i)]);
    const Vec3& a = m.verts[static_cast<size_t>(m.tris[t * 3])];
    const Vec3& b = m.verts[static_cast<size_t>(m.tris[t * 3 + 1])];
    const Vec3& c = m.verts[static_cast<size_t>(m.tris[t * 3 + 2])];
    // Twice the signed area of the triangle seen from above. Dividing by it gives weights u, v and
    // w that sum to 1 whichever way the triangle winds.
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::fabs(d) < 1e-12f) continue;  // seen edge-on from above
    const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    const float w = 1.0f - u - v;
    constexpr float kEdge = -1e-4f;
    // The small slack keeps a point on an edge shared by two triangles from being missed by both
    // through rounding.
    if (u < kEdge || v < kEdge || w < kEdge) continue;
    const float y = u * a.y + v * b.y + w * c.y;
    const float gap = std::fabs(y - nearY);
    if (gap < bestGap) {
      bestGap = gap;
      best = y;
    }
  }
  // Only trust ground that is plausibly the surface Detour meant.
  return bestGap <= settings_.agentMaxClimb + settings_.cellHeight * 2 ? best : nearY;
}

bool NavMesh::FindNearestPoint(const Vec3& p, Vec3& out) const {
  dtPolyRef ref = 0;
  float pt[3];
  const float c[3] = {p.x, p.y, p.z};
  const float ext[3] = {searchExtents_.x, searchExtents_.y, searchExtents_.z};
  if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, pt)) || !ref) return false;
  out = Vec3(pt[0], GroundHeight(pt[0], pt[2], pt[1]), pt[2]);
  return true;
}

bool NavMesh::IsOnMesh(const Vec3& p, float maxHeightGap) const {
  // Points on a polygon's rim (where snapping puts them) count as on the mesh.
  constexpr float kRim = 0.01f;
  dtPolyRef ref = 0;
  float pt[3];
  const float c[3] = {p.x, p.y, p.z};
  const float gap = maxHeightGap + settings_.cellHeight;
  const float ext[3] = {kRim, gap, kRim};
  if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, pt)) || !ref) return false;
  // Detour picks candidates by polygon bounds, so the point it returns can lie outside the search
  // box and the distances are measured again. With the defaults the height may differ by 0.6,
  // taken from Detour's surface and not from the input ground.
  const float dx = pt[0] - p.x, dz = pt[2] - p.z;
  return dx * dx + dz * dz <= kRim * kRim && std::fabs(pt[1] - p.y) <= gap;
}

NavPathStatus NavMesh::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  Impl& m = *impl_;
  const float ext[3] = {searchExtents_.x, searchExtents_.y, searchExtents_.z};
  const float a[3] = {from.x, from.y, from.z};
  const float b[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPt[3], endPt[3];
  if (dtStatusFailed(m.query->findNearestPoly(a, ext, &m.filter, &startRef, startPt)) || !startRef)
    return NavPathStatus::Invalid;
  if (dtStatusFailed(m.query->findNearestPoly(b, ext, &m.filter, &endRef, endPt)) || !endRef)
    return NavPathStatus::Invalid;
  int n = 0;
  const dtStatus st = m.query->findPath(startRef, endRef, startPt, endPt, &m.filter, m.polys, &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) return NavPathStatus::Invalid;
  // The second test also catches a path cut off at kMaxPathPolys, whose last polygon is not the
  // goal's.
  bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || m.polys[n - 1] != endRef;
  if (partial) {
    // The goal's polygon is out of reach: stop at the closest point of the last one.
    float clipped[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(m.polys[n - 1], endPt, clipped, nullptr)))
      std::copy(clipped, clipped + 3, endPt);
  }
  int count = 0;
  const dtStatus ss = m.query->findStraightPath(startPt, endPt, m.polys, n, m.straight, m.straightFlags, nullptr,
                                                &count, kMaxCorners);
  if (dtStatusFailed(ss) || count == 0) return NavPathStatus::Invalid;
  if (!(m.straightFlags[count - 1] & DT_STRAIGHTPATH_END)) partial = true;  // ran out of corners
  for (int i = 0; i < count; ++i) {
    const float* p = &m.straight[i * 3];
    corners.push_back(Vec3(p[0], GroundHeight(p[0], p[2], p[1]), p[2]));
  }
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// The low half follows Detour's data format. BakeKey hashes the tag, so data written in another
// format belongs to another key.
uint32_t NavMesh::BackendTag() { return (1u << 16) | static_cast<uint32_t>(DT_NAVMESH_VERSION); }

// Leaves `out` empty when there is no tile data; FromBaked refuses that size.
void NavMesh::Serialize(std::vector<uint8_t>& out) const {
  out.clear();
  // The one tile's data as Detour holds it: adding it again rebuilds its links.
  const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl_->mesh)->getTile(0);
  if (tile && tile->data && tile->dataSize > 0) out.assign(tile->data, tile->data + tile->dataSize);
}

int NavMesh::polygonCount() const {
  const dtNavMesh* mesh = impl_->mesh;
  int n = 0;
  for (int t = 0; t < mesh->getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh->getTile(t);
    if (tile && tile->header) n += tile->header->polyCount;
  }
  return n;
}

void NavMesh::GetTriangles(std::vector<Vec3>& out) const {
  out.clear();
  const dtNavMesh* mesh = impl_->mesh;
  for (int t = 0; t < mesh->getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& p = tile->polys[i];
      if (p.getType() != DT_POLYTYPE_GROUND) continue;
      auto vert = [&](int k) {
        const float* v = &tile->verts[p.verts[k] * 3];
        return Vec3(v[0], v[1], v[2]);
      };
      // Fans out from vertex 0: five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
      for (int k = 2; k < p.vertCount; ++k) {
        out.push_back(vert(0));
        out.push_back(vert(k - 1));
        out.push_back(vert(k));
      }
    }
  }
}

}  // namespace eng

#endif  // __EMSCRIPTEN__
