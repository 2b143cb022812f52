# Packaging checks: the Windows version resource, and the real program on a bare X server.
# The scripts exit 77 when a tool they need (cross windres, xvfb-run) is not installed.

include(${PROJECT_SOURCE_DIR}/app/winres.cmake)
sht_configure_windows_rc(${CMAKE_CURRENT_BINARY_DIR}/windres-check windres_check_rc)
add_test(NAME windres_check
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/windres-check
            ${windres_check_rc} ${CMAKE_CURRENT_BINARY_DIR}/windres-check
            "${SHT_COMPANY_NAME}" "${SHT_LEGAL_COPYRIGHT}")
set_tests_properties(windres_check PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)

if(TARGET suanhaotong AND NOT WIN32)
    add_executable(sht_screenprobe tools/screenprobe.cpp)
    target_link_libraries(sht_screenprobe PRIVATE Qt6::Gui sht_options)

    add_test(NAME screenshot
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/screenshot-test
                $<TARGET_FILE:suanhaotong> $<TARGET_FILE:sht_screenprobe>
                ${CMAKE_CURRENT_SOURCE_DIR}/tools/xwin.py
                ${PROJECT_SOURCE_DIR}/ui/pictures/banner.jpg
                ${CMAKE_BINARY_DIR}/screenshots)
    add_test(NAME close_question
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/close-test
                $<TARGET_FILE:suanhaotong> ${CMAKE_CURRENT_SOURCE_DIR}/tools/xwin.py)
    # make demo: the program against the draw-chart simulator, started and closed on its own folder.
    add_test(NAME demo
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/demo-test
                ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR} $<TARGET_FILE:sht_screenprobe>
                ${CMAKE_CURRENT_SOURCE_DIR}/tools/xwin.py)
    add_test(NAME record_screenshot
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/record-screenshot-test
                $<TARGET_FILE:suanhaotong> $<TARGET_FILE:sht_screenprobe>
                ${CMAKE_CURRENT_SOURCE_DIR}/tools/xwin.py ${CMAKE_BINARY_DIR}/screenshots)
    # Each starts its own X server; xvfb-run -a can pick the same free display number for two
    # servers started at once, so they take turns.
    set_tests_properties(screenshot close_question demo record_screenshot PROPERTIES
        TIMEOUT 90 SKIP_RETURN_CODE 77 RESOURCE_LOCK xvfb)
endif()

if(SHT_SANITIZE AND TARGET suanhaotong AND NOT WIN32)
    # LeakSanitizer's own tracer intermittently crashes ("Tracer caught signal 11") while the real
    # program on X11 ends with Qt's D-Bus and accessibility threads still winding down. The leak
    # check of our code runs in the offscreen tests, which build the same window and handlers;
    # here AddressSanitizer and UndefinedBehaviorSanitizer stay on.
    set_tests_properties(screenshot close_question demo record_screenshot PROPERTIES
        ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=0")
endif()
