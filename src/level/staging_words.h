// The staging words that take a field's name, for files that write rows (staging.h). A file
// names the owner of its rows first:  using Staged = DoorControl;
#pragma once

#include "level/staging.h"

#define PH_STAGE_FIELD(k, f) ::staging::Action<Staged>{.kind = ::staging::Kind::k, .name = #f, .object = &Staged::f}
#define SHOW(f) PH_STAGE_FIELD(Show, f)
#define HIDE(f) PH_STAGE_FIELD(Hide, f)
#define ANIMATE(f) PH_STAGE_FIELD(Animate, f)
#define ANIM_BOOL(f, param, v) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::AnimBool, .name = #f, .object = &Staged::f, .text = param, .value = v}
#define ANIM_PLAY(f, state) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::AnimPlay, .name = #f, .object = &Staged::f, .text = state}
#define HIDE_CHILD(f, i) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::HideChild, .name = #f, .object = &Staged::f, .number = i}
#define SHOW_IF_PREF(f, key, n) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::ShowIfPref, .name = #f, .object = &Staged::f, .text = key, .number = n}
#define SHOW_WHEN_PREF(f, key, n) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::ShowWhenPref, .name = #f, .object = &Staged::f, .text = key, .number = n}
#define PLAY(s) ::staging::Action<Staged>{.kind = ::staging::Kind::Play, .name = #s, .sound = &Staged::s}
#define SILENCE(s) ::staging::Action<Staged>{.kind = ::staging::Kind::Silence, .name = #s, .sound = &Staged::s}
#define EFFECT(p) ::staging::Action<Staged>{.kind = ::staging::Kind::Effect, .name = #p, .effect = &Staged::p}
#define SET(m, v) ::staging::Action<Staged>{.kind = ::staging::Kind::SetMember, .name = #m, .member = &Staged::m, .value = v}
#define READ_PREF(m, key) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::ReadPref, .name = #m, .number_member = &Staged::m, .text = key}
#define CALL(f) ::staging::Action<Staged>{.kind = ::staging::Kind::Call, .name = #f, .call = &Staged::f}
#define CALL_WITH(f, v) ::staging::Action<Staged>{.kind = ::staging::Kind::CallWith, .name = #f, .call_with = &Staged::f, .value = v}
#define START(r) ::staging::Action<Staged>{.kind = ::staging::Kind::StartRoutine, .name = #r, .routine = &Staged::r}
#define PLACE(f, p) ::staging::Action<Staged>{.kind = ::staging::Kind::Place, .name = #f, .object = &Staged::f, .point = &Staged::p}
#define PLACE_AT(f, spot) \
  ::staging::Action<Staged>{.kind = ::staging::Kind::PlaceAt, .name = #f, .object = &Staged::f, .other = &Staged::spot, .text = #spot}
