# Sourced by the scripts that write XML: xml_escape TEXT prints TEXT with &, <, >
# and " escaped for an attribute value or element text.
xml_escape() {
  local s=$1
  s=${s//&/&amp;}
  s=${s//</&lt;}
  s=${s//>/&gt;}
  s=${s//\"/&quot;}
  printf '%s' "$s"
}
