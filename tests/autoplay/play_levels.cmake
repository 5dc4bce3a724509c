# Plays levels with the autoplay bot and fails unless it wins them all.
#   cmake -DPRANKHOUSE=<exe> -DLEVELS=N-M -DSEED=<n|rotating> -DDATA=<dir> -P play_levels.cmake
# A rotating seed is taken from the date (2 to 10, a new one each day), so that CI plays every
# seed over the days; PH_AUTOPLAY_SEED overrides it. The seed and the command that replays the run
# are printed first.
if(SEED STREQUAL "rotating")
  if(DEFINED ENV{PH_AUTOPLAY_SEED})
    set(SEED "$ENV{PH_AUTOPLAY_SEED}")
  else()
    string(TIMESTAMP day "%j" UTC)
    string(REGEX REPLACE "^0+" "" day "${day}")
    math(EXPR SEED "2 + ${day} % 9")
  endif()
endif()
message("autoplay: levels ${LEVELS}, seed ${SEED}; replay: prankhouse --headless --autoplay ${LEVELS} --seed ${SEED}")
execute_process(COMMAND "${PRANKHOUSE}" --headless --autoplay "${LEVELS}" --seed "${SEED}" --data-dir "${DATA}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "autoplay: levels ${LEVELS} with seed ${SEED} were not all won (exit ${rc})")
endif()
