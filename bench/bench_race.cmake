# The track comes from the demo data's Data7.pac, which the build makes.
target_compile_definitions(${name} PRIVATE TAV_DATA_DIR="${TAV_DATA_DIR}")
add_dependencies(${name} demodata_pack)
