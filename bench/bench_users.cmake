# The lists are made from the demo pack's layout and pictures.
target_compile_definitions(${name} PRIVATE TAV_DEMO_PACK="${TAV_DATA_DIR}/data.pac")
add_dependencies(${name} demodata_pack)
