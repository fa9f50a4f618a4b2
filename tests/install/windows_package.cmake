# Makes the Windows zip with cpack in a scratch folder and checks that it holds tactwrap.exe
# and its documents at the top, ready to be unpacked beside the siblings.
#   cmake -D BUILD_DIR=... -D VERSION=... -P windows_package.cmake
cmake_policy(SET CMP0007 NEW)
set(scratch "${BUILD_DIR}/package-test")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(COMMAND cpack --config "${BUILD_DIR}/CPackConfig.cmake" -B "${scratch}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(zip "${scratch}/tactwrap-${VERSION}-win64.zip")
if(NOT EXISTS "${zip}")
  message(FATAL_ERROR "cpack made no ${zip}:\n${output}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf "${zip}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$|^$")
list(SORT entries)
set(expected README.md docs/ARCHITECTURE.md docs/embosser-file.md tactwrap.exe)
if(NOT status EQUAL 0 OR NOT entries STREQUAL expected)
  message(FATAL_ERROR "${zip} holds [${entries}], expected [${expected}]")
endif()
message(STATUS "${zip}: ${entries}")
file(REMOVE_RECURSE "${scratch}")
