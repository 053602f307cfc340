# Sourced (not run) by the tests and scripts that need an X display of their own.
#
# with_virtual_display COMMAND [ARG...]
#   Runs COMMAND with DISPLAY and XAUTHORITY set to a new Xvfb server, stops the server afterwards
#   and returns COMMAND's status. The server chooses a free display number itself and tells it
#   (-displayfd), so it never races other X servers on the machine for a number, and it is not
#   reset when its last client leaves (-noreset), so a program started later in COMMAND still
#   finds it. Only who can read the cookie file may connect. The server also ends when the shell
#   that started it dies. VIRTUAL_SCREEN sets the screen (default 1280x1024x24).

with_virtual_display() {
  local folder server number cookie status
  folder="$(mktemp -d)"
  : >"$folder/cookie"
  : >"$folder/display"
  cookie="$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  # The server accepts every cookie in its file whatever display it is listed under.
  xauth -q -f "$folder/cookie" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
  setpriv --pdeathsig TERM \
    Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$folder/cookie" \
    -screen 0 "${VIRTUAL_SCREEN:-1280x1024x24}" 3>"$folder/display" >"$folder/log" 2>&1 &
  server=$!
  # The number comes once the server accepts connections.
  local deadline=$((SECONDS + 30))
  until read -r number <"$folder/display" && [ -n "$number" ]; do
    if ! kill -0 "$server" 2>/dev/null || ((SECONDS > deadline)); then
      echo "with_virtual_display: Xvfb did not start:" >&2
      cat "$folder/log" >&2
      kill "$server" 2>/dev/null || true
      wait "$server" 2>/dev/null || true
      rm -rf "$folder"
      return 1
    fi
    sleep 0.05
  done
  xauth -q -f "$folder/cookie" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"

  env DISPLAY=":$number" XAUTHORITY="$folder/cookie" "$@" && status=0 || status=$?

  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$folder"
  return "$status"
}
