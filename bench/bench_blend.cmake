# pixman is the yardstick for the blend kernels; only this benchmark links it.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
target_link_libraries(${name} PRIVATE PkgConfig::PIXMAN)
