#!/usr/bin/env bash
# The reference content server: nginx on 127.0.0.1 serving what the saver asks for,
#   /myPHP/mk_Zandoro.news.xml.php?lang=de|en   news-de.xml / news-en.xml (other
#                                               languages get English)
#   /myPHP/mk_Zandoro.img.xml.php?...&lang=..   list-<lang>.xml, else list.xml
#   /bss/...                                    the files below bss/
# from a content folder, with the system's accounts as HTTP basic authentication
# (the feed and list account, and the picture account).
#
#   scripts/content-server.sh start [--prefix DIR] [--content DIR] [--port N] [--rate RATE]
#   scripts/content-server.sh stop  [--prefix DIR]
#
# --prefix: nginx's working folder (configuration, logs, pid); default
#   <build>/content-server, where <build> is $ZANDORO_BUILD_DIR or build.
# --content: the folder to serve; default: demo content built in <prefix>/content
#   from scripts/demo-content and the photographs of mate-backgrounds.
# --port: the port; default: a free one. --rate: nginx limit_rate per connection
#   (for example 10m), default none.
# start prints the server's base address (http://127.0.0.1:PORT), which is also
# written to <prefix>/url. Settings for the saver: strContentServer = that address,
# strPictureServer = that address followed by /bss/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

command=${1:-}
[ $# -gt 0 ] && shift
build=${ZANDORO_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac
prefix=$build/content-server
content=
port=
rate=
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --content) content=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --rate) rate=$2; shift 2 ;;
    *) echo "content-server: unknown argument $1" >&2; exit 2 ;;
  esac
done
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

# The system's service accounts (the defaults of section CContentServer).
list_user=zandoro
list_password=Qm4RtY8wZp2LxN7c
picture_user=jfgyvw
picture_password=wexlorbi

# shellcheck source=scripts/xml-escape.sh
source "$root/scripts/xml-escape.sh"

# Demo content: both feeds, and a picture list offering the photographs one hour
# apart, the newest first.
build_demo_content() {
  local target=$1 photos=/usr/share/backgrounds/mate/nature
  rm -rf "$target"
  mkdir -p "$target/bss/nature"
  cp "$root/scripts/demo-content/news-en.xml" "$root/scripts/demo-content/news-de.xml" "$target/"
  local now entries="" i=0 name text file
  now=$(date +%s)
  while IFS=$'\t' read -r name text; do
    case "$name" in '#'* | '') continue ;; esac
    file=$photos/$name.jpg
    [ -f "$file" ] || continue
    cp "$file" "$target/bss/nature/"
    entries+="<ENTRY txt=\"$(xml_escape "$text")\" dir=\"nature\"><JPG n=\"$(xml_escape "$name").jpg\""
    entries+=" ft=\"$((now - i * 3600))\" f=\"$(stat -c %s "$file")\"/></ENTRY>"
    i=$((i + 1))
  done < "$root/scripts/demo-content/pictures.txt"
  if [ $i -eq 0 ]; then
    echo "content-server: no photographs in $photos (package mate-backgrounds); the list offers none" >&2
    # An empty group: a list without ENTRY elements is taken for no list at all.
    entries="<ENTRY/>"
  fi
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<PICTURES>%s</PICTURES>\n' "$entries" > "$target/list.xml"
}

stop_server() {
  local pidfile=$prefix/nginx.pid pid
  [ -s "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  # The master stops its workers; a master that does not go within two minutes
  # (a machine busy with other work is slow, never that slow) is killed with its
  # workers, which share its process group.
  kill "$pid" 2> /dev/null || true
  if ! wait_gone "$pid" 1200; then
    kill -KILL -- "-$pid" 2> /dev/null || kill -KILL "$pid" 2> /dev/null || true
    wait_gone "$pid" 1200 || { echo "content-server: nginx $pid did not stop" >&2; return 1; }
  fi
  rm -f "$pidfile"
}

# Waits up to COUNT tenths of a second until process PID is gone, or a zombie
# that only waits for its parent to collect it.
wait_gone() {
  local pid=$1 count=$2
  for _ in $(seq "$count"); do
    kill -0 "$pid" 2> /dev/null || return 0
    [ "$(ps -o stat= -p "$pid" 2> /dev/null | cut -c1)" = Z ] && return 0
    sleep 0.1
  done
  return 1
}

write_config() {
  local listen_port=$1 user_line=""
  # Run as root (a container), the workers would become nobody and could not
  # read a private content folder.
  [ "$(id -u)" -eq 0 ] && user_line="user root root;"
  local rate_line=""
  [ -n "$rate" ] && rate_line="limit_rate $rate;"
  cat > "$prefix/nginx.conf" <<CONF
$user_line
daemon on;
worker_processes 1;
pid $prefix/nginx.pid;
error_log $prefix/error.log warn;
events { worker_connections 256; }
http {
  access_log $prefix/access.log;
  client_body_temp_path $prefix/tmp/body;
  proxy_temp_path $prefix/tmp/proxy;
  fastcgi_temp_path $prefix/tmp/fastcgi;
  uwsgi_temp_path $prefix/tmp/uwsgi;
  scgi_temp_path $prefix/tmp/scgi;
  types { text/xml xml; image/jpeg jpg jpeg; }
  default_type application/octet-stream;
  keepalive_requests 100000;
  sendfile on;
  map \$arg_lang \$feed_lang { de de; default en; }
  server {
    listen 127.0.0.1:$listen_port;
    root $content;
    $rate_line
    location = /myPHP/mk_Zandoro.news.xml.php {
      auth_basic "Zandoro";
      auth_basic_user_file $prefix/content.htpasswd;
      default_type text/xml;
      try_files /news-\$feed_lang.xml =404;
    }
    location = /myPHP/mk_Zandoro.img.xml.php {
      auth_basic "Zandoro";
      auth_basic_user_file $prefix/content.htpasswd;
      default_type text/xml;
      try_files /list-\$feed_lang.xml /list.xml =404;
    }
    location /bss/ {
      auth_basic "Pictures";
      auth_basic_user_file $prefix/pictures.htpasswd;
    }
    location / { return 404; }
  }
}
CONF
}

start_server() {
  command -v nginx > /dev/null || PATH=$PATH:/usr/sbin
  stop_server
  if [ -z "$content" ]; then
    content=$prefix/content
    build_demo_content "$content"
  fi
  content=$(cd "$content" && pwd)
  mkdir -p "$prefix/tmp"
  printf '%s:{PLAIN}%s\n' "$list_user" "$list_password" > "$prefix/content.htpasswd"
  printf '%s:{PLAIN}%s\n' "$picture_user" "$picture_password" > "$prefix/pictures.htpasswd"
  local try candidate mark=()
  # nginx writes its title over the environment it was given, so a test run's
  # mark goes on its command line, where the test suite's last check looks too.
  [ -n "${ZANDORO_TEST_RUN:-}" ] && mark=(-g "env ZANDORO_TEST_RUN=$ZANDORO_TEST_RUN;")
  for try in $(seq 20); do
    candidate=${port:-$((20000 + RANDOM % 40000))}
    write_config "$candidate"
    if nginx -p "$prefix" -c "$prefix/nginx.conf" -e "$prefix/error.log" "${mark[@]}" 2> "$prefix/start.log"; then
      echo "http://127.0.0.1:$candidate" > "$prefix/url"
      cat "$prefix/url"
      return 0
    fi
    [ -n "$port" ] && break
  done
  echo "content-server: nginx did not start:" >&2
  cat "$prefix/start.log" >&2
  return 1
}

case "$command" in
  start) start_server ;;
  stop) stop_server ;;
  *) echo "usage: $0 start|stop [--prefix DIR] [--content DIR] [--port N] [--rate RATE]" >&2; exit 2 ;;
esac
