# Assembles the program folder the way an installation lays it out:
#   INSTALL/start               the updater
#   INSTALL/Tavaline/Tavaline   the client, with data.pac, the game packs Data<N>.pac and
#                               Options.ini beside it
# Options.ini is the user's: it is made from the demo defaults (data/Options/*.ini, in name
# order) only when the folder has none, so a rebuild keeps what the user changed.
# Run as: cmake -DCLIENT=... -DUPDATER=... -DDATA_DIR=... -DOPTIONS_DIR=... -DINSTALL=... -P
file(MAKE_DIRECTORY "${INSTALL}/Tavaline")
file(COPY "${CLIENT}" DESTINATION "${INSTALL}/Tavaline")
file(COPY "${UPDATER}" DESTINATION "${INSTALL}")
file(GLOB _packs "${DATA_DIR}/*.pac")
file(COPY ${_packs} DESTINATION "${INSTALL}/Tavaline")
if(NOT EXISTS "${INSTALL}/Tavaline/Options.ini")
  file(GLOB _parts "${OPTIONS_DIR}/*.ini")
  list(SORT _parts)
  set(_text "")
  foreach(part ${_parts})
    file(READ "${part}" _part)
    string(APPEND _text "${_part}\n")
  endforeach()
  string(REPLACE "\r\n" "\n" _text "${_text}")
  string(REPLACE "\n" "\r\n" _text "${_text}")
  file(WRITE "${INSTALL}/Tavaline/Options.ini" "${_text}")
endif()
