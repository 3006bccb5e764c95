# Tests of the web build (cmake --preset web), run from the desktop build's ctest: each skips
# with a message when the web build folder has not been built.
set(TORVANE_WEB_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "The web preset's build folder the web tests use")

# Every scenario file under node gives what it gives on the desktop.
add_test(NAME web.scenarios COMMAND ${CMAKE_SOURCE_DIR}/web/tests/compare_scenarios.sh $<TARGET_FILE:torvane>
                                    ${TORVANE_WEB_BUILD_DIR}/torvane.js ${scenario_files})
set_tests_properties(web.scenarios PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900)

# The browser game in headless Chromium from a server on 127.0.0.1: menu, a tap into the garage,
# progress across a reload and a closed tab (web/tests/browser_test.mjs).
add_test(NAME web.browser COMMAND node ${CMAKE_SOURCE_DIR}/web/tests/browser_test.mjs ${TORVANE_WEB_BUILD_DIR}/site
                                  ${CMAKE_CURRENT_BINARY_DIR})
set_tests_properties(web.browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK web_browser)
