// Agents walking the nav mesh (DetourCrowd): they steer round each other, not round other colliders.
// Positions always lie on the floor. The NavMesh must outlive the Crowd; one thread at a time.
// Agent ids are small ints, reused after remove(); a stale or unknown id throws NavError.
#pragma once

#include "engine/nav/navmesh.h"

#include <memory>
#include <vector>

class dtCrowd;

namespace ph::nav {

class Crowd {
public:
    struct AgentParams {
        float radius = 0.3f, height = 1.8f, max_speed = 3.5f, max_acceleration = 8.f;
    };

    explicit Crowd(const NavMesh& mesh, int max_agents = 64);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    int add(glm::vec3 pos, const AgentParams& params);  // placed on the nearest floor; -1 when off the mesh or full
    void remove(int id);
    bool set_destination(int id, glm::vec3 target);      // false (plan unchanged) when no polygon is near target
    void stop(int id);                                   // drops the destination and halts at once
    void set_params(int id, const AgentParams& params);  // a lower max_speed caps the velocity at once too
    bool warp(int id, glm::vec3 pos);                    // keeps the destination; false (unmoved) when off the mesh
    void update(float dt);                               // dt <= 0 does nothing

    glm::vec3 position(int id) const;                // on the floor: height from the detail mesh
    glm::vec3 velocity(int id) const;
    float remaining_distance(int id) const;          // along the path to the destination; 0 without one
    bool has_arrived(int id, float within) const;    // 3D distance to the destination <= within; false without one
    bool has_destination(int id) const;
    int agent_count() const;

private:
    struct Agent {
        bool active = false;
        bool has_target = false;
        glm::vec3 target{0.f};  // snapped onto the mesh
    };
    struct CrowdFree {
        void operator()(dtCrowd* c) const;
    };

    const Agent& agent(int id) const;  // throws on an unknown id
    static void check_params(const AgentParams& p);

    const NavMesh& mesh_;
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    std::vector<Agent> agents_;
};

}  // namespace ph::nav
