// The staging words that take a field's name, for files that write rows (staging.h). A file
// names the owner of its rows first:  using Staged = DoorControl;
#pragma once

#include "level/staging.h"

// Staged is looked up where the macro is used, so the alias must be in scope there. #f keeps the
// field's name as text for reports. Designated initializers must follow the order in which Action
// declares its members, so a new word has to list, say, .object before .text and .text before
// .value.
#define PH_STAGE(k, f, ...) ::staging::Action<Staged>{.kind = ::staging::Kind::k, .name = #f, __VA_ARGS__}
#define SHOW(f) PH_STAGE(Show, f, .object = &Staged::f)
#define HIDE(f) PH_STAGE(Hide, f, .object = &Staged::f)
#define ANIMATE(f) PH_STAGE(Animate, f, .object = &Staged::f)
#define ANIM_BOOL(f, param, v) PH_STAGE(AnimBool, f, .object = &Staged::f, .text = param, .value = v)
#define ANIM_PLAY(f, state) PH_STAGE(AnimPlay, f, .object = &Staged::f, .text = state)
#define HIDE_CHILD(f, i) PH_STAGE(HideChild, f, .object = &Staged::f, .number = i)
#define SHOW_IF_PREF(f, key, n) PH_STAGE(ShowIfPref, f, .object = &Staged::f, .text = key, .number = n)
#define SHOW_WHEN_PREF(f, key, n) PH_STAGE(ShowWhenPref, f, .object = &Staged::f, .text = key, .number = n)
#define PLAY(s) PH_STAGE(Play, s, .sound = &Staged::s)
#define SILENCE(s) PH_STAGE(Silence, s, .sound = &Staged::s)
#define EFFECT(p) PH_STAGE(Effect, p, .effect = &Staged::p)
#define SET(m, v) PH_STAGE(SetMember, m, .member = &Staged::m, .value = v)
#define READ_PREF(m, key) PH_STAGE(ReadPref, m, .number_member = &Staged::m, .text = key)
#define CALL(f) PH_STAGE(Call, f, .call = &Staged::f)
// f must return void and take one bool, the type of call_with.
#define CALL_WITH(f, v) PH_STAGE(CallWith, f, .call_with = &Staged::f, .value = v)
#define START(r) PH_STAGE(StartRoutine, r, .routine = &Staged::r)
#define PLACE(f, p) PH_STAGE(Place, f, .object = &Staged::f, .point = &Staged::p)
// name already holds the first field, so text carries the second: PLACE_AT(cup, table) can report
// either "cup" or "table" as unset.
#define PLACE_AT(f, spot) PH_STAGE(PlaceAt, f, .object = &Staged::f, .other = &Staged::spot, .text = #spot)
