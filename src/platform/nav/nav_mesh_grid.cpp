// The browser build's navigation backend: Recast and Detour have no source the
// web build can reach, so the mesh there is a walkable grid on the ground plane
// with A* and string pulling, behind the same NavMesh/NavMeshBuilder interface.
// It follows Recast's rules where agents can tell: steep ground is not
// walkable, obstacles block the heights an agent would overlap, the walkable
// area is eroded by the agent radius, and small islands are dropped.
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_footprint.h"
#include "platform/nav/nav_mesh_builder.h"

namespace eng {

namespace {

// Cells are the settings' voxels, coarsened only where a huge ground would
// make a grid of more cells than this.
constexpr long long kMaxCells = 4LL * 1024 * 1024;
// Starting distance for the erosion pass and the largest value a byte holds. Sums are made in int,
// so 255 + 2 does not wrap round to a small distance.
constexpr uint8_t kFar = 255;

// Returns null so a caller can report and leave in one statement; `error` may be null when nobody
// wants the reason.
std::unique_ptr<NavMesh> Fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return nullptr;
}

// A single NaN or infinite coordinate would spoil the bounds that the grid's size is computed
// from.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }


// The hull is convex and lies on the ground plane, with world z in Vec2::y. The cross product
// tells which side of each edge the point is on, and one negative sign puts it outside, so the
// corners must run from +x towards +z. For the edge (0,0) to (1,0), the point (0.5,1) gives 1 and
// passes. A point exactly on an edge gives 0 and counts as inside.
bool InHull(const Vec2* hull, int n, float x, float z) {
  for (int i = 0; i < n; ++i) {
    const Vec2& a = hull[i];
    const Vec2& b = hull[(i + 1) % n];
    if ((b.x - a.x) * (z - a.y) - (b.y - a.y) * (x - a.x) < 0) return false;
  }
  return true;
}

}  // namespace

// The grid and the scratch of its searches. Every per-cell array holds w * h entries in the row
// order of Index, and a cell has a single floor height, so one floor above another cannot be
// represented.
struct NavMesh::Impl {
  // The low corner of cell (0,0) and the side of a cell; cs may be larger than the settings'
  // cellSize when Build had to coarsen the grid.
  float minX = 0, minZ = 0, cs = 1;
  int w = 0, h = 0;
  std::vector<float> floor;    // ground height per cell
  std::vector<uint8_t> walk;   // 1 = an agent may stand here
  int walkable = 0;
  float climb = 0.4f;

  // Search scratch, sized at build so a query never allocates.
  std::vector<float> g;
  // Cell the cheapest known way came from, -1 at the start, which is what ends the walk back in
  // FindPath.
  std::vector<int> parent;
  // Entries of g, parent and closed mean something only where this equals the current generation,
  // which spares clearing three arrays for each query.
  std::vector<uint32_t> seen;  // generation a cell was reached in
  std::vector<uint8_t> closed;
  // Heap of (cost so far + estimate, cell). A cell may be in it more than once; the outdated
  // entries are skipped when they are popped.
  std::vector<std::pair<float, int>> open;
  std::vector<int> cells;
  uint32_t generation = 0;

  int Index(int x, int z) const { return z * w + x; }
  // The bounds are tested before the array is read, so callers may pass neighbours that lie
  // outside the grid.
  bool Walk(int x, int z) const { return x >= 0 && z >= 0 && x < w && z < h && walk[static_cast<size_t>(Index(x, z))]; }
  // Floor, not a plain cast: half a cell below minX must give -1, while a cast would cut -0.5 to 0
  // and put the point in the first column.
  int CellX(float x) const { return static_cast<int>(std::floor((x - minX) / cs)); }
  int CellZ(float z) const { return static_cast<int>(std::floor((z - minZ) / cs)); }
  Vec3 Center(int i) const {
    const int x = i % w, z = i / w;
    return Vec3(minX + (static_cast<float>(x) + 0.5f) * cs, floor[static_cast<size_t>(i)], minZ + (static_cast<float>(z) + 0.5f) * cs);
  }
  // p moved into cell i's square (its rim included), at the cell's floor.
  Vec3 Clamp(const Vec3& p, int i) const {
    const int x = i % w, z = i / w;
    const float x0 = minX + static_cast<float>(x) * cs, z0 = minZ + static_cast<float>(z) * cs;
    // A point on the high rim, at x0 + cs, belongs to the next column as CellX sees it. That is
    // why FindPath and Clear carry the cell index beside the point instead of working it out
    // again.
    return Vec3(std::clamp(p.x, x0, x0 + cs), floor[static_cast<size_t>(i)], std::clamp(p.z, z0, z0 + cs));
  }

  // Index of the walkable cell whose square comes closest to p within the box p ± ext, or -1 when
  // there is none. Of equally close cells the first in row order wins.
  int Nearest(const Vec3& p, const Vec3& ext) const {
    // Limits are cut to the grid; a box wholly outside it leaves an empty range, and the result is
    // -1.
    const int x0 = std::max(0, CellX(p.x - ext.x)), x1 = std::min(w - 1, CellX(p.x + ext.x));
    const int z0 = std::max(0, CellZ(p.z - ext.z)), z1 = std::min(h - 1, CellZ(p.z + ext.z));
    int best = -1;
    float bestD = INFINITY;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const int i = Index(x, z);
        if (!walk[static_cast<size_t>(i)]) continue;
        // The height gap both rules cells out and adds to the distance, so a floor level with p
        // beats one equally close in plan but higher or lower.
        const float dy = floor[static_cast<size_t>(i)] - p.y;
        if (std::fabs(dy) > ext.y) continue;
        const Vec3 q = Clamp(p, i);
        const float dx = q.x - p.x, dz = q.z - p.z;
        const float d = dx * dx + dz * dz + dy * dy;
        if (d < bestD) {
          bestD = d;
          best = i;
        }
      }
    return best;
  }

  // The one test of a height change, shared by A*, Clear and the island fill, so they agree on
  // which ledges can be passed.
  bool Step(int from, int to) const { return std::fabs(floor[static_cast<size_t>(from)] - floor[static_cast<size_t>(to)]) <= climb; }

  // Every cell the segment from a (in cell `from`) to b (in cell `to`) passes
  // through is walkable and within a climb of the one before; a pass exactly
  // through a corner needs both sides. Points may sit on their cell's rim; a
  // walk that grazes past `to` is refused, which only costs a corner more.
  bool Clear(const Vec3& a, int from, const Vec3& b, int to) const {
    // Walks the grid border by border. tmx and tmz are the fractions of the segment, 0 at a and 1
    // at b, where it crosses the next column and row border; the smaller one is crossed first. ix
    // and iz are the fractions between two borders: with cs 0.5 and dx 2, ix is 0.25, four columns
    // in all. An axis without movement gets infinity and so is not chosen while the other is
    // finite.
    int x = from % w, z = from / w;
    const int tx = to % w, tz = to / w;
    if (!walk[static_cast<size_t>(from)]) return false;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const int sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
    const float ix = dx != 0 ? std::fabs(cs / dx) : INFINITY, iz = dz != 0 ? std::fabs(cs / dz) : INFINITY;
    // First border ahead: the cell's high side when moving up the axis, its low side when moving
    // down.
    const float bx = minX + static_cast<float>(x + (sx > 0 ? 1 : 0)) * cs;
    const float bz = minZ + static_cast<float>(z + (sz > 0 ? 1 : 0)) * cs;
    float tmx = dx != 0 ? (bx - a.x) / dx : INFINITY, tmz = dz != 0 ? (bz - a.z) / dz : INFINITY;
    int prev = Index(x, z);
    // Rounding can carry the walk past `to`, where the end condition would not be met again; the
    // guard bounds the loop by the size of the grid.
    for (int guard = 0; (x != tx || z != tz) && guard < 2 * (w + h) + 4; ++guard) {
      // Both borders meet here, so the step is diagonal. From (2,2) to (3,3) it needs (3,2) and
      // (2,3) walkable as well, the same rule A* applies, or an agent would clip a blocked corner.
      if (std::fabs(tmx - tmz) < 1e-6f) {
        if (!Walk(x + sx, z) || !Walk(x, z + sz)) return false;
        x += sx;
        z += sz;
        tmx += ix;
        tmz += iz;
      } else if (tmx < tmz) {
        x += sx;
        tmx += ix;
      } else {
        z += sz;
        tmz += iz;
      }
      if (!Walk(x, z)) return false;
      const int cur = Index(x, z);
      if (!Step(prev, cur)) return false;
      prev = cur;
    }
    return x == tx && z == tz;
  }
};

// The grid is still empty here: Build or FromBaked fills it and then calls Ready, without which
// the search arrays have no entries.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

// `nearY` is the answer only outside the grid. Inside it `walk` is not consulted, so a cell
// blocked by an obstacle or lost to erosion still reports the ground it was given.
float NavMesh::GroundHeight(float x, float z, float nearY) const {
  const Impl& m = *impl_;
  const int cx = m.CellX(x), cz = m.CellZ(z);
  if (cx < 0 || cz < 0 || cx >= m.w || cz >= m.h) return nearY;
  return m.floor[static_cast<size_t>(m.Index(cx, cz))];
}

// `out` is left as it was when no walkable cell lies within the search extents.
bool NavMesh::FindNearestPoint(const Vec3& p, Vec3& out) const {
  const int i = impl_->Nearest(p, searchExtents_);
  if (i < 0) return false;
  out = impl_->Clamp(p, i);
  return true;
}

bool NavMesh::IsOnMesh(const Vec3& p, float maxHeightGap) const {
  // Points on a cell's rim (where snapping puts them) count as on the mesh.
  constexpr float kRim = 0.01f;
  const Impl& m = *impl_;
  const float gap = maxHeightGap + settings_.cellHeight;
  // Four probes around p. If a walkable cell ends at x = 1.0 and the next one is blocked,
  // CellX(1.0) names the blocked one, but the probe at 0.99 finds the walkable one.
  for (float ox : {-kRim, kRim})
    for (float oz : {-kRim, kRim}) {
      const int x = m.CellX(p.x + ox), z = m.CellZ(p.z + oz);
      if (m.Walk(x, z) && std::fabs(m.floor[static_cast<size_t>(m.Index(x, z))] - p.y) <= gap) return true;
    }
  return false;
}

// Snaps both ends to walkable cells, searches the cells with A*, then straightens the chain of
// cells into corners. Although const, it writes the scratch arrays behind impl_, so two queries on
// the same mesh must not run at the same time.
NavPathStatus NavMesh::FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const {
  corners.clear();
  Impl& m = *impl_;
  const int start = m.Nearest(from, searchExtents_);
  const int goal = m.Nearest(to, searchExtents_);
  if (start < 0 || goal < 0) return NavPathStatus::Invalid;
  const Vec3 startPt = m.Clamp(from, start);
  Vec3 endPt = m.Clamp(to, goal);

  // A* over the 8-neighbourhood; no corner cutting.
  if (++m.generation == 0) {
    // The counter has wrapped, so stamps of very old queries could match new ones. They are
    // cleared, and counting resumes at 1 because 0 marks a cell no query has reached.
    std::fill(m.seen.begin(), m.seen.end(), 0u);
    m.generation = 1;
  }
  const uint32_t gen = m.generation;
  // Length of the shortest 8-way route over open ground: diagonals for the smaller offset,
  // straight steps for the rest. Offsets 5 and 2 give 5 + 0.414 * 2 = 5.83 cells. It does not
  // overestimate, so the route found is the shortest the grid allows.
  auto heuristic = [&](int i) {
    const float dx = std::fabs(static_cast<float>(i % m.w - goal % m.w));
    const float dz = std::fabs(static_cast<float>(i / m.w - goal / m.w));
    return (std::max(dx, dz) + 0.41421356f * std::min(dx, dz)) * m.cs;
  };
  // The standard heap functions keep the largest element in front; the reversed comparison brings
  // the cheapest there.
  auto cmp = [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; };
  m.open.clear();
  m.seen[static_cast<size_t>(start)] = gen;
  m.closed[static_cast<size_t>(start)] = 0;
  m.g[static_cast<size_t>(start)] = 0;
  m.parent[static_cast<size_t>(start)] = -1;
  m.open.push_back({heuristic(start), start});
  // The expanded cell with the smallest estimate to the goal, where the path ends if the goal
  // cannot be reached.
  int best = start;
  float bestH = heuristic(start);
  bool reached = false;
  while (!m.open.empty()) {
    std::pop_heap(m.open.begin(), m.open.end(), cmp);
    const int cur = m.open.back().second;
    m.open.pop_back();
    // A cheaper way to this cell was expanded already; this is the older, costlier entry.
    if (m.closed[static_cast<size_t>(cur)]) continue;
    m.closed[static_cast<size_t>(cur)] = 1;
    const float hc = heuristic(cur);
    if (hc < bestH) {
      bestH = hc;
      best = cur;
    }
    if (cur == goal) {
      reached = true;
      break;
    }
    const int cx = cur % m.w, cz = cur / m.w;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dx && !dz) continue;
        const int nx = cx + dx, nz = cz + dz;
        if (!m.Walk(nx, nz)) continue;
        // A diagonal needs both cells beside it walkable, so the path does not squeeze past a
        // blocked corner.
        if (dx && dz && (!m.Walk(cx + dx, cz) || !m.Walk(cx, cz + dz))) continue;
        const int n = m.Index(nx, nz);
        if (!m.Step(cur, n)) continue;
        const float cost = m.g[static_cast<size_t>(cur)] + (dx && dz ? 1.41421356f : 1.0f) * m.cs;
        const size_t ni = static_cast<size_t>(n);
        // Skips a cell reached in this query that is finished or known at no greater cost. A stamp
        // from an earlier query makes the cell count as new, whatever its g still holds.
        if (m.seen[ni] == gen && (m.closed[ni] || cost >= m.g[ni])) continue;
        m.seen[ni] = gen;
        m.closed[ni] = 0;
        m.g[ni] = cost;
        m.parent[ni] = cur;
        m.open.push_back({cost + heuristic(n), n});
        std::push_heap(m.open.begin(), m.open.end(), cmp);
      }
  }
  bool partial = !reached;
  const int last = reached ? goal : best;
  // With no way through, the path ends at the point of the best cell that is closest to `to`.
  if (partial) endPt = m.Clamp(to, last);

  m.cells.clear();
  // Follows the parents back from the end until the start's -1; the reverse then puts the start
  // first.
  for (int c = last; c >= 0; c = m.parent[static_cast<size_t>(c)]) m.cells.push_back(c);
  std::reverse(m.cells.begin(), m.cells.end());

  // String pulling: from each corner, run along the cells while the way stays clear.
  corners.push_back(startPt);
  Vec3 anchor = startPt;
  int anchorCell = start;
  size_t at = 0;
  // `at` is the anchor's place in the chain of cells. The loop ends once the end point can be
  // reached in a straight line from the anchor.
  while (!m.Clear(anchor, anchorCell, endPt, last)) {
    // The next cell is taken without asking Clear, so every turn gets at least one cell further.
    // The scan stops at the first cell that is not clear from the anchor, and the one before it
    // becomes a corner.
    size_t j = at + 1;
    while (j + 1 < m.cells.size() && m.Clear(anchor, anchorCell, m.Center(m.cells[j + 1]), m.cells[j + 1])) ++j;
    if (j >= m.cells.size()) break;
    // The last slot is reserved for the end point, so a finished path has at most kMaxCorners
    // corners. When the reserve is reached, the path stops at the latest anchor and is Partial
    // even if A* found the goal.
    if (static_cast<int>(corners.size()) >= kMaxCorners - 1) {
      partial = true;
      return NavPathStatus::Partial;
    }
    anchor = m.Center(m.cells[j]);
    anchorCell = m.cells[j];
    corners.push_back(anchor);
    at = j;
  }
  corners.push_back(endPt);
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// In this backend a walkable cell stands for a polygon.
int NavMesh::polygonCount() const { return impl_->walkable; }

// Two flat triangles, six vertices, for each walkable cell at its floor height. The order a, e, d
// and a, d, b makes their normals point up; neighbouring cells of different height are not joined.
void NavMesh::GetTriangles(std::vector<Vec3>& out) const {
  out.clear();
  const Impl& m = *impl_;
  for (int i = 0; i < m.w * m.h; ++i) {
    if (!m.walk[static_cast<size_t>(i)]) continue;
    const Vec3 c = m.Center(i);
    const float r = m.cs * 0.5f;
    const Vec3 a(c.x - r, c.y, c.z - r), b(c.x + r, c.y, c.z - r), d(c.x + r, c.y, c.z + r), e(c.x - r, c.y, c.z + r);
    out.insert(out.end(), {a, e, d, a, d, b});
  }
}

// Search scratch and extents for a grid that is complete.
void NavMeshBuilder::Ready(NavMesh& mesh, const NavBuildSettings& s) {
  // Needs w and h to be final, so Build and FromBaked call it last. The stamps start at 0 and the
  // first query uses generation 1, so no cell counts as reached beforehand.
  NavMesh::Impl& m = *mesh.impl_;
  const size_t n = static_cast<size_t>(m.w) * static_cast<size_t>(m.h);
  m.g.assign(n, 0);
  m.parent.assign(n, -1);
  m.seen.assign(n, 0);
  m.closed.assign(n, 0);
  m.open.reserve(n / 4 + 16);
  m.cells.reserve(static_cast<size_t>(m.w + m.h) * 4);
  // How far a query point may lie from the mesh and still snap to it: four agent radii, but at
  // least 2. A radius of 0.6 gives 2.4, a radius of 0.4 gives 2.
  const float r = std::max(2.0f, s.agentRadius * 4.0f);
  mesh.searchExtents_ = Vec3(r, std::max(2.0f, s.agentHeight), r);
}

// The order of the stages matters. Obstacles come before erosion, so the agent radius is kept from
// them as well as from the ground's edge; islands come after erosion, which can cut one area into
// several small ones.
std::unique_ptr<NavMesh> NavMeshBuilder::Build(const NavBuildSettings& s, std::string* error) const {
  if (indices_.empty()) return Fail(error, "no walkable ground was added");
  // Written as !(x > 0) and not x <= 0, so that a NaN setting is refused too.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
      !(s.agentMaxClimb >= 0))
    return Fail(error, "cell sizes and agent height must be positive");
  for (const Vec3& v : verts_)
    if (!Finite(v)) return Fail(error, "ground vertex is not a finite number");

  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  NavMesh::Impl& m = *mesh->impl_;
  m.cs = s.cellSize;
  m.climb = s.agentMaxClimb;
  float minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  for (const Vec3& v : verts_) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minZ = std::min(minZ, v.z);
    maxZ = std::max(maxZ, v.z);
  }
  const float area = (maxX - minX + 2 * m.cs) * (maxZ - minZ + 2 * m.cs);
  // Enlarges the cells until the count comes down to about kMaxCells: an area of 16,777,216 at
  // cell size 1 is four times too many, so cs becomes sqrt(4) = 2. From here on m.cs must be used,
  // not s.cellSize.
  if (area / (m.cs * m.cs) > static_cast<float>(kMaxCells)) m.cs = std::sqrt(area / static_cast<float>(kMaxCells));
  // One spare cell on every side keeps the ground off the grid's border. Ground from 0 to 10 with
  // cs 0.5 starts at -0.5 and is 20 + 2 = 22 cells wide.
  m.minX = minX - m.cs;
  m.minZ = minZ - m.cs;
  m.w = static_cast<int>(std::ceil((maxX - minX) / m.cs)) + 2;
  m.h = static_cast<int>(std::ceil((maxZ - minZ) / m.cs)) + 2;
  const size_t n = static_cast<size_t>(m.w) * static_cast<size_t>(m.h);
  // Minus infinity lets the first triangle over a cell win the max below, also for ground at
  // negative heights.
  m.floor.assign(n, -INFINITY);
  m.walk.assign(n, 0);

  // Ground: a cell is walkable where a gentle enough triangle covers its centre.
  const float minUp = std::cos(s.agentMaxSlope * 3.14159265f / 180.0f);
  for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
    const Vec3& a = verts_[static_cast<size_t>(indices_[t])];
    const Vec3& b = verts_[static_cast<size_t>(indices_[t + 1])];
    const Vec3& c = verts_[static_cast<size_t>(indices_[t + 2])];
    const Vec3 nrm = glm::cross(b - a, c - a);
    const float len = glm::length(nrm);
    // The length is tested first, so a triangle without area is not divided by zero.
    if (len <= 1e-12f || std::fabs(nrm.y) / len < minUp) continue;
    // Twice the signed area of the triangle seen from above. It is close to 0 for a vertical one,
    // which covers no cell centre and would break the divisions by d.
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    if (std::fabs(d) < 1e-12f) continue;
    const int x0 = std::max(0, m.CellX(std::min({a.x, b.x, c.x}))), x1 = std::min(m.w - 1, m.CellX(std::max({a.x, b.x, c.x})));
    const int z0 = std::max(0, m.CellZ(std::min({a.z, b.z, c.z}))), z1 = std::min(m.h - 1, m.CellZ(std::max({a.z, b.z, c.z})));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const float px = m.minX + (static_cast<float>(x) + 0.5f) * m.cs, pz = m.minZ + (static_cast<float>(z) + 0.5f) * m.cs;
        // u, v and wgt are the weights of a, b and c at the cell's centre; all three are
        // non-negative inside the triangle. With a (0,0), b (4,0), c (0,4) in x and z and the
        // centre at (1,1), d is 16, u 0.5, v 0.25 and wgt 0.25. The same weights blend the corner
        // heights into the floor.
        const float u = ((b.z - c.z) * (px - c.x) + (c.x - b.x) * (pz - c.z)) / d;
        const float v = ((c.z - a.z) * (px - c.x) + (a.x - c.x) * (pz - c.z)) / d;
        const float wgt = 1.0f - u - v;
        // A little slack, so a centre on the edge shared by two triangles is not missed by both
        // through rounding. Being covered twice does no harm.
        constexpr float kEdge = -1e-4f;
        if (u < kEdge || v < kEdge || wgt < kEdge) continue;
        const size_t i = static_cast<size_t>(m.Index(x, z));
        // Where pieces of ground overlap, the highest one becomes the cell's floor.
        m.floor[i] = std::max(m.floor[i], u * a.y + v * b.y + wgt * c.y);
        m.walk[i] = 1;
      }
  }

  // Obstacles block the floors an agent standing on would overlap them from.
  for (const Box& b : boxes_) {
    Vec2 hull[16];
    float lo, hi;
    const int hn = nav::BoxFootprint(b, hull, lo, hi);
    // Fewer than three corners enclose no area.
    if (hn < 3) continue;
    float bx0 = INFINITY, bx1 = -INFINITY, bz0 = INFINITY, bz1 = -INFINITY;
    for (int i = 0; i < hn; ++i) {
      bx0 = std::min(bx0, hull[i].x);
      bx1 = std::max(bx1, hull[i].x);
      bz0 = std::min(bz0, hull[i].y);
      bz1 = std::max(bz1, hull[i].y);
    }
    for (int z = std::max(0, m.CellZ(bz0)); z <= std::min(m.h - 1, m.CellZ(bz1)); ++z)
      for (int x = std::max(0, m.CellX(bx0)); x <= std::min(m.w - 1, m.CellX(bx1)); ++x) {
        const size_t i = static_cast<size_t>(m.Index(x, z));
        // Blocks floors from one agent height below the underside up to the top. For a box from 3
        // to 4 and an agent 2 tall, floors from 1 to 4 are blocked, while a floor at 0.5 stays
        // walkable beneath it.
        if (!m.walk[i] || m.floor[i] < lo - s.agentHeight || m.floor[i] > hi) continue;
        const float px = m.minX + (static_cast<float>(x) + 0.5f) * m.cs, pz = m.minZ + (static_cast<float>(z) + 0.5f) * m.cs;
        // Only the cell's centre is tested against the bare footprint; the agent radius is added
        // by the erosion below.
        if (InHull(hull, hn, px, pz)) m.walk[i] = 0;
      }
  }
  for (const Cylinder& c : cylinders_) {
    for (int z = std::max(0, m.CellZ(c.base.z - c.radius)); z <= std::min(m.h - 1, m.CellZ(c.base.z + c.radius)); ++z)
      for (int x = std::max(0, m.CellX(c.base.x - c.radius)); x <= std::min(m.w - 1, m.CellX(c.base.x + c.radius)); ++x) {
        const size_t i = static_cast<size_t>(m.Index(x, z));
        if (!m.walk[i] || m.floor[i] < c.base.y - s.agentHeight || m.floor[i] > c.base.y + c.height) continue;
        const float dx = m.minX + (static_cast<float>(x) + 0.5f) * m.cs - c.base.x;
        const float dz = m.minZ + (static_cast<float>(z) + 0.5f) * m.cs - c.base.z;
        if (dx * dx + dz * dz <= c.radius * c.radius) m.walk[i] = 0;
      }
  }

  // Erosion by the agent radius, with Recast's chamfer distance (2 a side, 3 a diagonal).
  const int radius = static_cast<int>(std::ceil(s.agentRadius / m.cs));
  if (radius > 0) {
    std::vector<uint8_t> dist(n, kFar);
    for (int z = 0; z < m.h; ++z)
      for (int x = 0; x < m.w; ++x) {
        const size_t i = static_cast<size_t>(m.Index(x, z));
        if (!m.walk[i]) {
          dist[i] = 0;
          continue;
        }
        // A walkable cell with a side neighbour that is not walkable is the edge itself, distance
        // 0. Walk is false outside the grid, so the border counts as blocked.
        if (!m.Walk(x - 1, z) || !m.Walk(x + 1, z) || !m.Walk(x, z - 1) || !m.Walk(x, z + 1)) dist[i] = 0;
      }
    // Lowers the distance of (x, z) if going through the given neighbour is shorter.
    auto relax = [&](int x, int z, int ox, int oz, int cost) {
      const int nx = x + ox, nz = z + oz;
      if (nx < 0 || nz < 0 || nx >= m.w || nz >= m.h) return;
      uint8_t& d = dist[static_cast<size_t>(m.Index(x, z))];
      const int v = dist[static_cast<size_t>(m.Index(nx, nz))] + cost;
      if (v < d) d = static_cast<uint8_t>(v);
    };
    // The first pass looks at neighbours it has already visited, to the left and in the row
    // before; the second runs backwards with the opposite ones. Together they carry distances in
    // every direction.
    for (int z = 0; z < m.h; ++z)
      for (int x = 0; x < m.w; ++x) {
        relax(x, z, -1, 0, 2);
        relax(x, z, 0, -1, 2);
        relax(x, z, -1, -1, 3);
        relax(x, z, 1, -1, 3);
      }
    for (int z = m.h - 1; z >= 0; --z)
      for (int x = m.w - 1; x >= 0; --x) {
        relax(x, z, 1, 0, 2);
        relax(x, z, 0, 1, 2);
        relax(x, z, 1, 1, 3);
        relax(x, z, -1, 1, 3);
      }
    // Distances count 2 per cell, hence radius * 2. A radius of 1 removes just the edge cells at
    // 0; a radius of 2 also removes those at 2 and 3.
    for (size_t i = 0; i < n; ++i)
      if (dist[i] < radius * 2) m.walk[i] = 0;
  }

  // Islands smaller than the smallest region Recast would keep are dropped.
  const int minCells = static_cast<int>(s.minRegionArea / (m.cs * m.cs));
  std::vector<int> region(n, -1), stack, members;
  for (size_t seed = 0; seed < n; ++seed) {
    if (!m.walk[seed] || region[seed] >= 0) continue;
    members.clear();
    stack.assign(1, static_cast<int>(seed));
    region[seed] = static_cast<int>(seed);
    while (!stack.empty()) {
      const int c = stack.back();
      stack.pop_back();
      members.push_back(c);
      const int cx = c % m.w, cz = c / m.w;
      const int nb[4][2] = {{cx - 1, cz}, {cx + 1, cz}, {cx, cz - 1}, {cx, cz + 1}};
      for (const auto& q : nb) {
        if (!m.Walk(q[0], q[1])) continue;
        const int j = m.Index(q[0], q[1]);
        // A ledge higher than the climb separates two islands even where their cells touch.
        if (region[static_cast<size_t>(j)] >= 0 || !m.Step(c, j)) continue;
        // Marked when pushed, not when popped, so a cell enters the stack once.
        region[static_cast<size_t>(j)] = static_cast<int>(seed);
        stack.push_back(j);
      }
    }
    if (static_cast<int>(members.size()) < minCells)
      for (int c : members) m.walk[static_cast<size_t>(c)] = 0;
  }

  m.walkable = static_cast<int>(std::count(m.walk.begin(), m.walk.end(), uint8_t{1}));
  if (m.walkable == 0) return Fail(error, "nothing walkable is left after obstacles and agent radius");
  Ready(*mesh, s);
  return mesh;
}

uint32_t NavMesh::BackendTag() { return (2u << 16) | 1u; }

// Layout: minX, minZ, cs, w, h, then all floors, then all walk bytes; that is 20 bytes and 5 per
// cell, 2440 for a 22 by 22 grid. Values are copied as they lie in memory. FromBaked reads the
// same layout, so the two must change together. The climb is not written; it comes from the
// settings on loading.
void NavMesh::Serialize(std::vector<uint8_t>& out) const {
  const Impl& m = *impl_;
  const size_t n = static_cast<size_t>(m.w) * static_cast<size_t>(m.h);
  const float f[3] = {m.minX, m.minZ, m.cs};
  const int32_t i[2] = {m.w, m.h};
  out.resize(sizeof f + sizeof i + n * sizeof(float) + n);
  uint8_t* p = out.data();
  std::memcpy(p, f, sizeof f);
  std::memcpy(p + sizeof f, i, sizeof i);
  std::memcpy(p + sizeof f + sizeof i, m.floor.data(), n * sizeof(float));
  std::memcpy(p + sizeof f + sizeof i + n * sizeof(float), m.walk.data(), n);
}

// Restores the grid from the bytes and derives the rest, the climb, the walkable count and the
// scratch, as Build does. The builder's own ground and obstacles are not read.
std::unique_ptr<NavMesh> NavMeshBuilder::FromBaked(const NavBuildSettings& s, const uint8_t* data, size_t size,
                                                   std::string* error) const {
  float f[3];
  int32_t i[2];
  if (size < sizeof f + sizeof i) return Fail(error, "no grid in the data");
  std::memcpy(f, data, sizeof f);
  std::memcpy(i, data + sizeof f, sizeof i);
  // Build's margin and rounding up can take a grid slightly past kMaxCells, so the limit here is
  // looser. The product is made in long long because two int32 sizes can overflow an int.
  if (i[0] <= 0 || i[1] <= 0 || static_cast<long long>(i[0]) * i[1] > 4 * kMaxCells || !(f[2] > 0))
    return Fail(error, "the grid's size does not read");
  const size_t n = static_cast<size_t>(i[0]) * static_cast<size_t>(i[1]);
  // The size must match exactly; the two copies below rely on it to stay within `data`.
  if (size != sizeof f + sizeof i + n * sizeof(float) + n) return Fail(error, "the grid's data is not whole");
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  NavMesh::Impl& m = *mesh->impl_;
  m.minX = f[0];
  m.minZ = f[1];
  m.cs = f[2];
  m.w = i[0];
  m.h = i[1];
  m.climb = s.agentMaxClimb;
  m.floor.resize(n);
  m.walk.resize(n);
  std::memcpy(m.floor.data(), data + sizeof f + sizeof i, n * sizeof(float));
  std::memcpy(m.walk.data(), data + sizeof f + sizeof i + n * sizeof(float), n);
  // Any other non-zero byte becomes 1, the value that the count below looks for.
  for (uint8_t& w : m.walk) w = w ? 1 : 0;
  m.walkable = static_cast<int>(std::count(m.walk.begin(), m.walk.end(), uint8_t{1}));
  if (m.walkable == 0) return Fail(error, "nothing walkable in the grid");
  Ready(*mesh, s);
  return mesh;
}

}  // namespace eng

#endif  // __EMSCRIPTEN__
