/*
 * Runs a dtCrowd and keeps a parallel table, agents_, indexed by the same ids, recording which
 * slots are in use and each agent's snapped destination. Methods that take an id check it against
 * that table before touching Detour. Bad arguments throw NavError, while a point off the mesh or a
 * full crowd comes back as -1 or false. Setting a destination only files a request; agents plan
 * and walk when update is called. A change to an agent's target must reach both the crowd and the
 * table, or the distance queries disagree with the movement.
 */
#include "engine/nav/crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ph::nav {

namespace {

// Half-sizes of the search box: it spans 2 units across and 4 in height, centred on the point.
constexpr glm::vec3 kPlaceExtents{1.f, 2.f, 1.f};  // how far off the mesh a point may lie and still count

dtCrowdAgentParams to_detour(const Crowd::AgentParams& p) {
    dtCrowdAgentParams ap{};
    ap.radius = p.radius;
    ap.height = p.height;
    ap.maxAcceleration = p.max_acceleration;
    ap.maxSpeed = p.max_speed;
    // Both ranges scale with the agent: radius 0.3 gives 3.6 for neighbours and walls and 9 for
    // path shortcuts.
    ap.collisionQueryRange = p.radius * 12.f;
    ap.pathOptimizationRange = p.radius * 30.f;
    ap.separationWeight = 2.f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Slot 0 is the avoidance set the constructor tunes, and filter 0 is the one the destination
    // lookups below use; these indices must stay in step.
    ap.obstacleAvoidanceType = 0;
    ap.queryFilterType = 0;
    return ap;
}

glm::vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void check_point(const char* what, glm::vec3 p) {
    if (!finite(p)) throw NavError(std::string("crowd ") + what + ": point is not finite");
}

}  // namespace

// The crowd comes from dtAllocCrowd, so it has to go back through Detour's own allocator rather
// than delete.
void Crowd::CrowdFree::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

Crowd::Crowd(const NavMesh& mesh, int max_agents) : mesh_(mesh), crowd_(dtAllocCrowd()) {
    // Throwing here leaks nothing: crowd_ is already a constructed member and frees its crowd.
    if (max_agents < 1) throw NavError("crowd: max_agents must be at least 1, got " + std::to_string(max_agents));
    // dtCrowd wants a mutable mesh but only reads it.
    auto* nav = const_cast<dtNavMesh*>(&mesh.detour());
    // dtCrowd sizes its placement search and proximity grid from this radius, so the lower bound
    // of 0.5 keeps both from shrinking with very thin agents.
    if (!crowd_ || !crowd_->init(max_agents, std::max(0.5f, mesh.agent_radius()), nav))
        throw NavError("crowd: could not create a crowd of " + std::to_string(max_agents) + " agents (out of memory?)");
    // Works on a copy, so the fields not set here keep the values dtCrowd gave them.
    dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &oa);
    // One record per crowd slot, so an id from addAgent indexes both.
    agents_.resize(size_t(max_agents));
}

Crowd::~Crowd() = default;

void Crowd::check_params(const AgentParams& p) {
    auto positive = [](const char* name, float v) {
        // Written as a negated test so that NaN, which fails every comparison, is rejected along
        // with infinity, zero and negatives.
        if (!(std::isfinite(v) && v > 0.f))
            throw NavError(std::string("crowd: agent ") + name + " must be positive, got " + std::to_string(v));
    };
    positive("radius", p.radius);
    positive("height", p.height);
    positive("max_acceleration", p.max_acceleration);
    if (!(std::isfinite(p.max_speed) && p.max_speed >= 0.f))
        throw NavError("crowd: agent max_speed must be zero or more, got " + std::to_string(p.max_speed));
}

const Crowd::Agent& Crowd::agent(int id) const {
    // The sign is tested before the cast, which would turn a negative id into a huge index.
    if (id < 0 || size_t(id) >= agents_.size() || !agents_[size_t(id)].active)
        throw NavError("crowd: no agent with id " + std::to_string(id));
    return agents_[size_t(id)];
}

int Crowd::add(glm::vec3 pos, const AgentParams& params) {
    check_point("add", pos);
    check_params(params);
    const auto snapped = mesh_.nearest_point(pos, kPlaceExtents);
    if (!snapped) return -1;
    const dtCrowdAgentParams ap = to_detour(params);
    const int id = crowd_->addAgent(&snapped->x, &ap);
    if (id < 0) return -1;
    // addAgent takes a slot even when it finds no polygon under the point, and marks the agent
    // invalid; the slot must be given back or it stays occupied.
    if (crowd_->getAgent(id)->state == DT_CROWDAGENT_STATE_INVALID) {
        crowd_->removeAgent(id);
        return -1;
    }
    agents_[size_t(id)] = Agent{true, false, {}};
    return id;
}

void Crowd::remove(int id) {
    // Called for its throw alone, as in the methods below that ignore its result.
    agent(id);
    crowd_->removeAgent(id);
    agents_[size_t(id)] = Agent{};
}

bool Crowd::set_destination(int id, glm::vec3 target) {
    agent(id);
    check_point("set_destination", target);
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    const dtNavMeshQuery* q = crowd_->getNavMeshQuery();
    // The lookup succeeds with a zero reference when the box holds no polygon, so the status alone
    // is not enough, and snapped must not be read in that case.
    if (dtStatusFailed(q->findNearestPoly(&target.x, &kPlaceExtents.x, crowd_->getFilter(0), &ref, &snapped.x)) || !ref)
        return false;
    if (!crowd_->requestMoveTarget(id, ref, &snapped.x)) return false;
    // Recorded only once the crowd has accepted the request, so a false return leaves the previous
    // destination standing.
    agents_[size_t(id)].has_target = true;
    agents_[size_t(id)].target = snapped;
    return true;
}

void Crowd::stop(int id) {
    agent(id);
    crowd_->resetMoveTarget(id);
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    // Dropping the target alone would let the agent brake gradually within its acceleration limit;
    // zeroing the velocities stops it now.
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    agents_[size_t(id)].has_target = false;
}

void Crowd::set_params(int id, const AgentParams& params) {
    agent(id);
    check_params(params);
    const dtCrowdAgentParams ap = to_detour(params);
    crowd_->updateAgentParameters(id, &ap);
    // Acceleration limits would otherwise let a slowed agent coast on at its old speed.
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    for (float* v : {ag->vel, ag->nvel}) {
        const float speed = dtVlen(v);
        // Keeps the direction: speed 3.5 with a new limit of 1.4 is scaled by 0.4. The strict
        // comparison also rules out dividing by zero when both are 0.
        if (speed > params.max_speed) dtVscale(v, v, params.max_speed / speed);
    }
}

bool Crowd::warp(int id, glm::vec3 pos) {
    const Agent& a = agent(id);
    check_point("warp", pos);
    const dtNavMeshQuery* q = crowd_->getNavMeshQuery();
    dtPolyRef ref = 0;
    glm::vec3 snapped;
    // Nothing on the agent has been changed yet, so returning here leaves it where it was.
    if (dtStatusFailed(q->findNearestPoly(&pos.x, &kPlaceExtents.x, crowd_->getFilter(0), &ref, &snapped.x)) || !ref)
        return false;
    // What dtCrowd::addAgent does to a fresh agent, minus the new slot.
    dtCrowdAgent* ag = crowd_->getEditableAgent(id);
    ag->corridor.reset(ref, &snapped.x);
    ag->boundary.reset();
    ag->partial = false;
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->desiredSpeed = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    dtVcopy(ag->npos, &snapped.x);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    // The old request was planned from the previous place, so it is dropped and the kept
    // destination is requested afresh from the new polygon.
    crowd_->resetMoveTarget(id);
    if (a.has_target) {
        const glm::vec3 target = a.target;
        // If the request fails the crowd has no target any more, so the record must drop it too.
        if (!set_destination(id, target)) agents_[size_t(id)].has_target = false;
    }
    return true;
}

void Crowd::update(float dt) {
    // Tested before the sign, since NaN <= 0 is false and would slip through to the crowd.
    if (!std::isfinite(dt)) throw NavError("crowd update: dt is not finite");
    if (dt <= 0.f) return;
    crowd_->update(dt, nullptr);
}

glm::vec3 Crowd::position(int id) const {
    agent(id);
    return vec(crowd_->getAgent(id)->npos);
}

glm::vec3 Crowd::velocity(int id) const {
    agent(id);
    return vec(crowd_->getAgent(id)->vel);
}

float Crowd::remaining_distance(int id) const {
    const Agent& a = agent(id);
    if (!a.has_target) return 0.f;
    const dtCrowdAgent* ag = crowd_->getAgent(id);
    const glm::vec3 pos = vec(ag->npos);
    const dtPathCorridor& c = ag->corridor;
    // Until the crowd has a finished path, for instance right after set_destination, the
    // straight-line distance stands in for it.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || c.getPathCount() == 0) return glm::distance(pos, a.target);
    // Room for both ends and a corner at each portal between the corridor's polygons.
    std::vector<glm::vec3> corners(size_t(c.getPathCount()) + 2);
    int n = 0;
    const glm::vec3 end = vec(c.getTarget());
    if (dtStatusFailed(crowd_->getNavMeshQuery()->findStraightPath(&pos.x, &end.x, c.getPath(), c.getPathCount(),
                                                                   &corners[0].x, nullptr, nullptr, &n,
                                                                   int(corners.size()))) ||
        n == 0)
        return glm::distance(pos, a.target);
    float d = glm::distance(pos, corners[0]);
    for (int i = 1; i < n; ++i) d += glm::distance(corners[size_t(i) - 1], corners[size_t(i)]);
    // With corners adding up to 7 and a corridor ending 2 short of the destination, the result is
    // 9.
    return d + glm::distance(end, a.target);  // non-zero only when the goal is out of reach
}

bool Crowd::has_arrived(int id, float within) const {
    const Agent& a = agent(id);
    // Measured to the snapped destination, not the point the caller asked for. An agent stopped at
    // the end of a partial path counts only if that end is within range.
    return a.has_target && glm::distance(vec(crowd_->getAgent(id)->npos), a.target) <= within;
}

bool Crowd::has_destination(int id) const { return agent(id).has_target; }

int Crowd::agent_count() const {
    // Scans the whole table, so the cost follows max_agents rather than the number of live agents.
    return static_cast<int>(std::count_if(agents_.begin(), agents_.end(), [](const Agent& a) { return a.active; }));
}

}  // namespace ph::nav
