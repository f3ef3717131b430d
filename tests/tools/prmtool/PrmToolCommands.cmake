# Runs prmtool as a user would and checks its exit codes and messages:
# 0 success, 1 invalid input (with file and line), 2 usage.
#
#   cmake "-DPRMTOOL=<emulator;...;prmtool>" -DWORK=<folder> -P PrmToolCommands.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(failures "")
function(expect code pattern)
  execute_process(COMMAND ${PRMTOOL} ${ARGN} WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  if(NOT rc EQUAL code)
    set(failures "${failures}\nprmtool ${ARGN}: exit ${rc}, expected ${code}\n${out}${err}" PARENT_SCOPE)
  elseif(NOT "${out}${err}" MATCHES "${pattern}")
    set(failures "${failures}\nprmtool ${ARGN}: output does not match '${pattern}':\n${out}${err}" PARENT_SCOPE)
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

file(WRITE ${WORK}/good.txt "[set 5 \"curve\"]\n[hdbin-curve]\ncurveX1 = 0\ncurveY1 = 0\ncurveX2 = 255\n"
                            "curveY2 = 255\ncurveGamma = 1.5\ncurveSpare = 150:0 200:2 300:4 400:6 600:8\n")
file(WRITE ${WORK}/bad.txt "[set 5]\n[hdbin-curve]\ncurveX1 = 300\n")
file(WRITE ${WORK}/bad.ini "TqVRX.HDBIN2.ProcessMode = 9\n")
file(WRITE ${WORK}/good.ini "TqVRX.HDBIN2.ProcessMode = 1\n")

expect(2 "")
expect(2 "" frobnicate)
expect(2 "" compile good.txt)
expect(2 "" dump)
expect(2 "" dump x.prm --dpi abc)
expect(2 "unknown record" fields nosuch)
expect(0 "compile" --help)
expect(0 "" compile good.txt -o good.prm)
expect(0 "curveGamma = 1.5" dump good.prm)
expect(0 "decoded at 250 dpi:.*curveGamma = 1.5.*curveSpare = 3" dump good.prm --dpi 250)
expect(0 "curveX1 .*0 to 255" fields hdbin-curve)
expect(0 "curveX1" fields 5)
expect(1 "bad.txt:3: field 'curveX1': 300 is out of range" compile bad.txt -o bad.prm)
expect(1 "missing.txt: cannot be read" compile missing.txt -o out.prm)
expect(1 "not a parameter file" dump good.txt)
expect(1 "bad.ini:1: TqVRX.HDBIN2.ProcessMode" check-ini bad.ini)
expect(0 "" check-ini good.ini)
expect(0 "TqVRX.HDBIN2.ProcessMode  \\(unsigned 32-bit integer, default 0, acted on: 0 to 3\\)" check-ini --keys)
expect(2 "" check-ini)
if(EXISTS ${WORK}/bad.prm)
  set(failures "${failures}\na failed compile wrote its output")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
