# Windows identity of the program file: a version resource and the window icon.
# Included by app/CMakeLists.txt; on Windows SHT_WINDOWS_RC names the resource script to add to
# the executable's sources, elsewhere it is empty. tests/packaging.cmake compiles the same script
# with a cross windres, so that it is checked on every platform.

set(SHT_WINRES_DIR ${CMAKE_CURRENT_LIST_DIR})

# Writes suanhaotong.rc into out_dir and stores its path in out_var.
function(sht_configure_windows_rc out_dir out_var)
    set(SHT_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/ui/pictures/icon.ico)
    configure_file(${SHT_WINRES_DIR}/suanhaotong.rc.in ${out_dir}/suanhaotong.rc @ONLY)
    set(${out_var} ${out_dir}/suanhaotong.rc PARENT_SCOPE)
endfunction()

set(SHT_WINDOWS_RC "")
if(WIN32)
    enable_language(RC)
    sht_configure_windows_rc(${CMAKE_CURRENT_BINARY_DIR} SHT_WINDOWS_RC)
endif()
