# The idle lobby is built from the demo pack and talks to the demo lobby's conversation.
target_compile_definitions(${name} PRIVATE TAV_DATA_DIR="${TAV_DATA_DIR}")
add_dependencies(${name} demodata_pack)
target_link_libraries(${name} PRIVATE demolobbycore)
