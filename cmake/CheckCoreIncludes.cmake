# Run at each build of the session core: refuses any source outside src/ui/
# that includes a header of Qt Widgets or Qt Gui, whether as <QWidget> or as
# <QtWidgets/QWidget>. Qt Core's own headers are what the core may use.
#
# -DSOURCE_LIST=file with one source path a line  -DQT_HEADERS=Qt's include
# folder  -DSTAMP=file written when every source passes
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${SOURCE_LIST}" sources)
file(GLOB core_headers RELATIVE "${QT_HEADERS}/QtCore" "${QT_HEADERS}/QtCore/*")
set(refused "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
    set(widget FALSE)
    if(header MATCHES "^Qt(Widgets|Gui)/")
      set(widget TRUE)
    elseif(NOT header MATCHES "/" AND NOT header IN_LIST core_headers
           AND (EXISTS "${QT_HEADERS}/QtWidgets/${header}" OR EXISTS "${QT_HEADERS}/QtGui/${header}"))
      set(widget TRUE)
    endif()
    if(widget)
      string(APPEND refused "\n  ${source}: ${header}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "Only src/ui/ may include Qt Widgets or Qt Gui; the session core holds no widget:${refused}")
endif()
file(TOUCH "${STAMP}")
