# Runs one fuzz target for SECONDS on a working copy of its seeds (the fuzzer adds what it finds
# interesting to the first corpus folder, which must not be the one in the source tree).
# Fails when the fuzzer reports a crash, a hang (10 s for one input), a leak or a sanitizer
# error; the input that shows it is written to FINDINGS.
file(MAKE_DIRECTORY ${WORK} ${FINDINGS})
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=4096 -print_final_stats=1
          -artifact_prefix=${FINDINGS} ${WORK} ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${FINDINGS}")
endif()
