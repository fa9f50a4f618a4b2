# Fails the build when the printer application reaches past PAPPL's public API: a private
# PAPPL name or a dlsym in its sources, or a function of PAPPL, libcups or Avahi defined in the
# executable in the library's place. Run after the executable is linked:
#   cmake -DSOURCE_DIR=<printer_app> -DEXECUTABLE=<file> -DNM=<nm> -P check_public_api.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" hits REGEX "_pappl[A-Z]|dlsym|RTLD_NEXT")
  if(hits)
    list(GET hits 0 first)
    message(FATAL_ERROR "${source} reaches past PAPPL's public API: ${first}")
  endif()
endforeach()

execute_process(COMMAND "${NM}" --defined-only "${EXECUTABLE}"
  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot list the symbols of ${EXECUTABLE}")
endif()
string(PREPEND symbols "\n")
string(REGEX MATCHALL "\n[0-9a-f]* [TtWw] (_?pappl|avahi_|cups|http|ipp)[A-Za-z_]*" defined "${symbols}")
if(defined)
  message(FATAL_ERROR "${EXECUTABLE} defines library functions in the library's place:${defined}")
endif()
