-- The school's IM server for tests and the local demo: one host with chat
-- rooms, message archives and HTTPS file sharing, listening on 127.0.0.1
-- only. scripts/prosody-test.sh fills in the @...@ values.

daemonize = false
run_as_root = @RUN_AS_ROOT@
pidfile = "@DATA@/prosody.pid"
data_path = "@DATA@/data"
admin_socket = "@DATA@/prosody.sock"
certificates = "@DATA@/certs"
log = { info = "@DATA@/prosody.log", error = "@DATA@/prosody.err" }

interfaces = { "127.0.0.1" }
local_interfaces = { "127.0.0.1" }
c2s_ports = { @C2S_PORT@ }
c2s_direct_tls_ports = {}
s2s_ports = {}
http_ports = {}
http_interfaces = { "127.0.0.1" }
https_ports = { @HTTP_PORT@ }
https_interfaces = { "127.0.0.1" }
https_ssl = { certificate = "@CERT@", key = "@KEY@" }
http_external_url = "https://localhost:@HTTP_PORT@/"

modules_enabled = {
  "roster"; "saslauth"; "tls"; "disco"; "posix"; "ping"; "vcard";
  "mam"; "carbons"; "admin_shell"; "admin_socket"; "private";
}
modules_disabled = { "s2s"; "offline" }

-- Passwords only over TLS; no plain stream, no in-band registration.
c2s_require_encryption = true
allow_unencrypted_plain_auth = false
allow_registration = false
authentication = "internal_hashed"
storage = "internal"

-- Keep every private message in the archive: the history reads it back.
archive_expires_after = "never"
default_archive_policy = true
-- Pages of up to 250 items: this server's file storage reads the whole
-- archive for every page, so a read-back of a long backlog after a lost link
-- costs it one whole read per page (2,000 messages in pages of 50 took it
-- some 10 s). scripts/prosody-test.sh gives the tests Prosody's default of
-- 50, so that they page as against most servers.
max_archive_query_results = 250

ssl = { certificate = "@CERT@", key = "@KEY@" }

VirtualHost "im.lumo.test"

Component "conference.im.lumo.test" "muc"
  modules_enabled = { "muc_mam" }
  -- Rooms are made for a lesson by the school (prosodyctl shell), not by
  -- whoever joins first.
  restrict_room_creation = "admin"
  muc_room_default_persistent = true
  muc_room_default_public = true
  muc_room_default_public_jids = true
  muc_room_default_history_length = 0
  muc_log_all_rooms = true

Component "upload.im.lumo.test" "http_file_share"
  http_file_share_size_limit = 10 * 1024 * 1024
  http_host = "localhost"
