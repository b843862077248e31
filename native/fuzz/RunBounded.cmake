# A bounded, repeatable fuzz run for ctest: a fixed random seed, a fixed number of inputs, and
# a working corpus emptied first, so that every run starts from the seed corpus alone.
#   cmake -DFUZZER=path -DSEEDS=dir -DWORK=dir -DARTIFACTS=dir -DRUNS=n -P RunBounded.cmake
foreach(name FUZZER SEEDS WORK ARTIFACTS RUNS)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "RunBounded.cmake needs -D${name}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${ARTIFACTS})
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_len=8192 -timeout=10 -print_final_stats=1
          -artifact_prefix=${ARTIFACTS}/ ${WORK} ${SEEDS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} stopped with ${result}; the failing input is in ${ARTIFACTS}")
endif()
