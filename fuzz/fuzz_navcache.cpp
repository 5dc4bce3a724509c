// Tile data from a navigation cache file, whose checksum anyone can forge: either the check
// refuses it, or Detour takes it and answers queries without reading out of bounds.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <cstring>

#include "engine/nav/build.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  auto* copy = static_cast<unsigned char*>(dtAlloc(int(size), DT_ALLOC_PERM));  // aligned, as the cache reader's
  std::memcpy(copy, data, size);
  if (!ph::nav::detail::tile_data_valid(copy, size)) {
    dtFree(copy);
    return 0;
  }
  dtNavMesh* nav = dtAllocNavMesh();
  if (dtStatusFailed(nav->init(copy, int(size), DT_TILE_FREE_DATA))) {
    dtFree(copy);
    dtFreeNavMesh(nav);
    return 0;
  }
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (dtStatusSucceed(query->init(nav, 512))) {
    const auto* h = reinterpret_cast<const dtMeshHeader*>(copy);
    dtQueryFilter filter;
    float a[3], b[3], ext[3] = {2, 4, 2};
    for (int i = 0; i < 3; ++i) {
      a[i] = h->bmin[i];
      b[i] = h->bmax[i];
    }
    dtPolyRef from = 0, to = 0;
    float na[3], nb[3];
    query->findNearestPoly(a, ext, &filter, &from, na);
    query->findNearestPoly(b, ext, &filter, &to, nb);
    if (from && to) {
      dtPolyRef path[64];
      int n = 0;
      query->findPath(from, to, na, nb, &filter, path, &n, 64);
      float straight[64 * 3];
      int ns = 0;
      if (n > 0) query->findStraightPath(na, nb, path, n, straight, nullptr, nullptr, &ns, 64);
      float h_at = 0;
      query->getPolyHeight(from, na, &h_at);
    }
  }
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(nav);
  return 0;
}
