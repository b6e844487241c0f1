-- An own archive that misbehaves for the accounts named for it, so that the
-- tests can see a forward read end whatever the server answers. Accounts
-- whose name begins with
--   "afterless": forward reads ignore <after>, so every page is the first one
--                of the range, with the same <last>;
--   "stucklast": a read with <after> gets an incomplete page with nothing in
--                it whose <last> is the id it asked after;
--   "heldread":  reads with <after> wait until a message is sent to
--                "archive-release", then are answered as asked, as are the
--                account's later reads;
--   "refusing":  the account's first two reads with <after> are refused
--                (a passing fault: wait, internal-server-error), later ones
--                answered as asked;
--   "heldnewest": reads of the archive's newest items (no <after>, an empty
--                <before/>) wait: a message to "archive-release" with the
--                text "pages" lets those of more than one item go, any
--                other release all of them; later reads are answered as
--                asked.
-- On the chat room service it does the same to the rooms' archives, as asked
-- by these accounts, and counts each account's room reads in the file
-- "room-archive-reads.<account>" of the server's data folder.
-- scripts/prosody-test.sh loads it on the host and the chat room service
-- when a test puts it in the server's "plugins" folder.

local jid_split = require "util.jid".split;
local st = require "util.stanza";

local xmlns_mam = "urn:xmpp:mam:2";
local xmlns_rsm = "http://jabber.org/protocol/rsm";
local on_rooms = module:get_host_type() == "component";
local query_event = (on_rooms and "iq-set/bare/" or "iq-set/self/") .. xmlns_mam .. ":query";
local room_reads = {};

local function count_room_read(username)
	room_reads[username] = (room_reads[username] or 0) + 1;
	local file = io.open(prosody.paths.data .. "/room-archive-reads." .. username, "w");
	if file then
		file:write(tostring(room_reads[username]));
		file:close();
	end
end

local held = {};
local refused = {}; -- reads refused so far, by account
local released = {}; -- the accounts whose reads pass since a release

local function reads_newest(query)
	local set = query:get_child("set", xmlns_rsm);
	return set and not set:get_child("after") and set:get_child("before")
		and set:get_child_text("before") == "";
end

local function single_item(query)
	local set = query:get_child("set", xmlns_rsm);
	return set and set:get_child_text("max") == "1";
end

local function misbehaviour(username)
	for _, kind in ipairs({ "afterless", "stucklast", "heldread", "refusing", "heldnewest" }) do
		if username and username:sub(1, #kind) == kind then
			return kind;
		end
	end
end

module:hook(query_event, function(event)
	if event.released then
		return; -- the archive answers it as asked
	end
	local origin, stanza = event.origin, event.stanza;
	local kind = misbehaviour(origin.username);
	if on_rooms and kind then
		count_room_read(origin.username);
	end
	local query = stanza.tags[1];
	local set = query:get_child("set", xmlns_rsm);
	local after = set and set:get_child_text("after");
	if kind == "afterless" and set then
		set:maptags(function(tag)
			if tag.name == "after" then
				return nil;
			end
			return tag;
		end);
	elseif kind == "stucklast" and after then
		origin.send(st.reply(stanza)
			:tag("fin", { xmlns = xmlns_mam, complete = "false" })
			:tag("set", { xmlns = xmlns_rsm })
			:text_tag("first", after)
			:text_tag("last", after));
		return true;
	elseif kind == "heldread" and after and not released[origin.username] then
		table.insert(held, event);
		return true;
	elseif kind == "heldnewest" and reads_newest(query) and not released[origin.username] then
		table.insert(held, event);
		return true;
	elseif kind == "refusing" and after and (refused[origin.username] or 0) < 2 then
		refused[origin.username] = (refused[origin.username] or 0) + 1;
		origin.send(st.error_reply(stanza, "wait", "internal-server-error"));
		return true;
	end
end, 10);

module:hook("message/bare", function(event)
	if jid_split(event.stanza.attr.to) ~= "archive-release" then
		return;
	end
	local pages_only = event.stanza:get_child_text("body") == "pages";
	local waiting = held;
	held = {};
	for _, query in ipairs(waiting) do
		if pages_only and single_item(query.stanza.tags[1]) then
			table.insert(held, query);
		else
			if not pages_only then
				released[query.origin.username] = true;
			end
			query.released = true;
			module:fire_event(query_event, query);
		end
	end
	return true;
end, 10);
