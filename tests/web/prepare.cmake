# Sets up the page's tests in the build directory: the test files, and
# puppeteer-core from npm as package-lock.json pins it (`npm ci`, only when
# the lock file changed since the last install; never a browser download).
#   cmake -DSOURCE=<tests/web> -DTARGET=<build dir> -DNPM=<npm> -P prepare.cmake
file(GLOB tests ${SOURCE}/*.mjs)
file(GLOB support ${SOURCE}/support/*.mjs)
file(MAKE_DIRECTORY ${TARGET}/support)
file(COPY ${tests} ${SOURCE}/package.json ${SOURCE}/package-lock.json DESTINATION ${TARGET})
file(COPY ${support} DESTINATION ${TARGET}/support)

set(stamp ${TARGET}/node_modules/.installed-from-lock)
file(SHA256 ${SOURCE}/package-lock.json lock)
if(EXISTS ${stamp})
  file(READ ${stamp} installed)
endif()
if(NOT installed STREQUAL lock)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1
            ${NPM} ci --ignore-scripts --no-audit --no-fund
    WORKING_DIRECTORY ${TARGET} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${TARGET}")
  endif()
  file(WRITE ${stamp} ${lock})
endif()
