/*
 * Turns the sight rays reported in a frame into a short recording, freezes it when a new sighting
 * occurs, and times its replay. Each sight call adds a line; end_frame picks one line, appends a
 * sample to the ring and, on a new sighting, copies the ring and the surrounding scene into a
 * clip. begin_frame must come before a frame's first report and end_frame after its last, because
 * both work on the same list of lines. The free functions at the end forward to the engine's
 * FeedbackState, timed by real_time.
 */
#include "engine/feedback.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/feedback.h"
#include "platform/figure.h"

namespace ph {

namespace {

// Climbs the parents from o, so root counts as part of its own subtree.
bool in_subtree(const GameObject* o, const GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// An object's visible shapes; its figure as parts, or kept as a snapshot when `figures` is given.
void shapes_of(const GameObject& o, std::vector<DrawnShape>& out, std::vector<Figure::Snapshot>* figures = nullptr) {
  std::vector<FigurePart> parts;
  for (auto& c : o.components()) {
    if (!c->enabled()) continue;
    // A shape with zero alpha matches no branch and is left out.
    if (auto* s = component_cast<Shape>(c.get()); s && s->colour.a > 0)
      out.push_back({s->kind, o.transform().local_to_world(), s->colour, s->size});
    else if (auto* f = component_cast<Figure>(c.get()); f && figures)
      figures->push_back(f->snapshot());
    else if (f)
      f->world_parts(parts);
  }
  for (const FigurePart& p : parts) out.push_back({p.kind, p.model, p.colour, p.size});
}

void kept_of(const GameObject& root, std::vector<DrawnShape>& out, std::vector<Figure::Snapshot>* figures) {
  if (!root.active_in_hierarchy()) return;
  shapes_of(root, out, figures);
  for (auto& child : root.children()) kept_of(*child, out, figures);
}

}  // namespace

void drawn_shapes_of(const GameObject& root, std::vector<DrawnShape>& out) { kept_of(root, out, nullptr); }

// The last sample not later than start + t: with samples at 10.0, 10.1 and 10.2, t = 0.15 shows
// 10.1. A t past the end gives the last sample. samples must not be empty and must be in time
// order.
const SightSample& SightingClip::at(double t) const {
  const double start = samples.front().time;
  auto it = std::upper_bound(samples.begin(), samples.end(), start + t,
                             [](double v, const SightSample& s) { return v < s.time; });
  return it == samples.begin() ? samples.front() : *std::prev(it);
}

void FeedbackState::begin_frame() {
  lines_.clear();
  chasers_.clear();
}

void FeedbackState::sight(const GameObject& eye, Vec3 origin, Vec3 direction, float length, bool sees, double now) {
  GameObject* self = const_cast<GameObject*>(&eye);
  SightLine line{Ref<GameObject>(self), Ref<GameObject>(self->parent() ? self->parent() : self), origin, direction, length, sees};
  lines_.push_back(line);
  if (!sees) return;
  // Measured from the latest seeing ray, whichever teacher cast it: rays at 5.0, 5.5 and 6.2 are
  // one sighting, and one at 7.3 starts another.
  if (spotted_time_ < 0 || now - spotted_time_ > kNewSightingGap) new_sighting_ = true;
  spotted_by_ = line.teacher;
  spotted_time_ = now;
}

void FeedbackState::caught(const GameObject& teacher) {
  if (catch_ && catch_->teacher.get() == &teacher) return;  // every caught frame repeats the catch
  Catch c;
  c.teacher = Ref<GameObject>(const_cast<GameObject*>(&teacher));
  // She is seen reaching for the player, however she stood a moment before.
  if (Figure* f = teacher.get<Figure>()) f->strike(Figure::Motion::Catch);
  // Copied after the strike, which sets the pose at once, so the kept figure is already reaching.
  drawn_shapes_of(teacher, c.figure);
  c.position = teacher.transform().position();
  c.head = c.position + Vec3(0.f, 1.5f, 0.f);
  for (auto& l : lines_)  // her eyes, when her sight ray is cast from a child
    if (l.teacher.get() == &teacher) c.head = l.origin;
  c.player_eye = c.head;
  if (GameObject* player = GameObject::FindWithTag("Player")) c.player_eye = player->transform().position() + Vec3(0.f, 1.6f, 0.f);
  catch_ = std::move(c);
}

void FeedbackState::end_frame(const Engine& e) {
  if (lines_.empty()) return;
  const double now = e.real_time();
  GameObject* player = GameObject::FindWithTag("Player");
  // Only one teacher's line is replayed (the one who sees, else the last to have seen); the
  // other teachers ride along as figures.
  const SightLine* line = &lines_.front();
  // A seeing line replaces the choice, so the last seeing one wins; the earlier spotter's line
  // counts only while the chosen one does not see.
  for (const SightLine& l : lines_)
    if (l.sees || (!line->sees && l.teacher.get() == spotted_by_.get())) line = &l;
  SightSample s;
  s.time = now;
  s.origin = line->origin;
  s.direction = line->direction;
  s.length = line->length;
  s.sees = line->sees;
  for (const SightLine& other : lines_)
    if (other.teacher && other.teacher.get() != line->teacher.get()) kept_of(*other.teacher, s.others, &s.figures);
  if (player) s.player = player->transform().position();
  ring_.push_back(std::move(s));
  // The sample just added has age zero and stays, so a clip made below has at least one.
  std::erase_if(ring_, [&](const SightSample& s) { return now - s.time > kRingSeconds; });
  if (!new_sighting_) return;
  new_sighting_ = false;

  SightingClip clip;
  // Copied, not moved: a further sighting soon after still needs these seconds as its lead-in.
  clip.samples = ring_;
  std::vector<const GameObject*> excluded;
  if (player) excluded.push_back(player);
  for (auto& l : lines_)
    if (l.teacher) excluded.push_back(l.teacher.get());
  // The walk visits children itself, hence shapes_of here; kept_of would add them again under each
  // ancestor.
  e.for_each_object(
      [&](GameObject& o) {
        for (const GameObject* x : excluded)
          if (in_subtree(&o, x)) return;
        shapes_of(o, clip.set);
        for (auto& c : o.components())
          if (auto* l = dynamic_cast<const Light*>(c.get()); l && l->enabled())
            clip.lights.push_back({l->kind, o.transform().position(), o.transform().forward(), l->colour, l->intensity, l->range});
      },
      false);
  clip.ambient = RenderSettings::ambientLight();
  clip.clear_colour = e.scene_settings().clear_colour;
  clip_ = std::move(clip);
  clip_switches_ = 0;
}

// Drops what belongs to the old scene, so the next sighting counts as new and its clip holds no
// earlier samples. The clip survives the first switch (count 1) and goes at the second.
void FeedbackState::scene_switched() {
  lines_.clear();
  chasers_.clear();
  spotted_by_.reset();
  spotted_time_ = -1;
  new_sighting_ = false;
  catch_.reset();
  focus_.reset();
  ring_.clear();
  replay_start_.reset();
  if (clip_ && ++clip_switches_ > 1) clip_.reset();
}

void FeedbackState::play(double now) {
  if (clip_) replay_start_ = now;
}

std::optional<double> FeedbackState::replay_time(double now) const {
  if (!clip_ || !replay_start_) return std::nullopt;
  double t = now - *replay_start_;
  // A 4 s clip reports times up to 5 s; in the last second at() keeps returning the final sample.
  if (t > clip_->duration() + kReplayHold) return std::nullopt;
  return t;
}

// --- the platform surface

namespace Feedback {

void sight(const GameObject& eye, Vec3 origin, Vec3 direction, float length, bool sees_player) {
  if (!Engine::exists()) return;
  Engine& e = Engine::get();
  e.feedback().sight(eye, origin, direction, length, sees_player, e.real_time());
}
void chasing(const GameObject& teacher) {
  if (Engine::exists()) Engine::get().feedback().chasing(teacher);
}
void caught(const GameObject& teacher) {
  if (Engine::exists()) Engine::get().feedback().caught(teacher);
}
void focus(const GameObject* target) {
  if (Engine::exists()) Engine::get().feedback().focus(target);
}

// The replay calls need a running engine, whereas the reporting calls above do nothing without
// one.
bool has_sighting() { return Engine::get().feedback().clip().has_value(); }
void play_sighting() {
  Engine& e = Engine::get();
  e.feedback().play(e.real_time());
}
void stop_sighting() { Engine::get().feedback().stop(); }
bool sighting_playing() {
  Engine& e = Engine::get();
  return e.feedback().replay_time(e.real_time()).has_value();
}

}  // namespace Feedback

}  // namespace ph
