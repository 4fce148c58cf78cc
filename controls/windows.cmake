target_sources(orv_win PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/png_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyed_bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mem_dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/touch_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/custom_message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menban_dlg.cpp)
# The dialogs include the resource ids.
target_include_directories(orv_win PRIVATE ${CMAKE_SOURCE_DIR}/res)
