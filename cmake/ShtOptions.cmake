# Compile settings every target of ours links PRIVATE.
add_library(sht_options INTERFACE)
target_compile_features(sht_options INTERFACE cxx_std_20)
target_compile_definitions(sht_options INTERFACE
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_CAST_TO_ASCII
    QT_USE_QSTRINGBUILDER)
target_compile_options(sht_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
if(SHT_WERROR)
    target_compile_options(sht_options INTERFACE -Werror)
endif()
if(SHT_SANITIZE)
    target_compile_options(sht_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=all)
    target_link_options(sht_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(sht_options INTERFACE ${PROJECT_SOURCE_DIR})
