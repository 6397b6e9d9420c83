# kestrel_desktop_exec_argument(<out> <path>)
# The path as one argument of a desktop entry's Exec key: in double quotes,
# with the characters the desktop entry format reserves inside quotes
# (double quote, backquote, dollar, backslash) escaped by a backslash, then
# every backslash doubled as the key's string value asks, and "%" doubled so
# that no part of the path reads as a field code. A prefix with a space or a
# dollar thus stays one argument that GIO and the desktops read back whole.
# Included by cmake/Kestrel.cmake and by the install step of each application.
function(kestrel_desktop_exec_argument out path)
  string(REPLACE "\\" "\\\\\\\\" path "${path}")
  string(REPLACE "\"" "\\\\\"" path "${path}")
  string(REPLACE "`" "\\\\`" path "${path}")
  string(REPLACE "$" "\\\\$" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()
