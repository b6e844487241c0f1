"""One member of the class on the school's XMPP server, speaking what the
student client's IM layer reads.

- The stream is always encrypted (STARTTLS) and the server certificate is
  checked against the school's CA; the password never crosses a plain stream.
- The class room is the MUC room "<chat room id>@<MUC service>". The join
  carries our element <m xmlns="urn:lumo:im:room:0" avatar=".."> with the
  member's notify extension.
- Room messages are groupchat messages: the words in <body>, and our element
  <m type=".." cid=".."> with <attach>, <ext> and <fromext> children.
- Private messages are chat messages with <m xmlns="urn:lumo:im:chat:0"
  type="0" cid="..">.
- Pictures go to the server's HTTP upload service (a slot, then a PUT over
  verified HTTPS) and travel as a picture message whose attachment names
  the download address.
"""

import asyncio
import logging
import ssl
import uuid
import xml.etree.ElementTree as ET

import aiohttp
import slixmpp
from slixmpp.exceptions import IqError
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import StanzaPath

ROOM_NS = "urn:lumo:im:room:0"
CHAT_NS = "urn:lumo:im:chat:0"
MUC_NS = "http://jabber.org/protocol/muc"
MUC_USER_NS = "http://jabber.org/protocol/muc#user"
MUC_ADMIN_NS = "http://jabber.org/protocol/muc#admin"
MUC_OWNER_NS = "http://jabber.org/protocol/muc#owner"
DATA_NS = "jabber:x:data"
DELAY_NS = "urn:xmpp:delay"

REFLECTION_TIMEOUT_S = 10.0
IQ_TIMEOUT_S = 10
OCCUPANT_POLL_S = 0.2

log = logging.getLogger("classroom_im")


class RoomMessage:
    """A live room message from another member the room vouches for."""

    def __init__(self, sender, nick, msg_type, body, attach, ext):
        self.sender = sender  # the account of the real address, never the nick
        self.nick = nick
        self.type = msg_type
        self.body = body
        self.attach = attach
        self.ext = ext


def _child_text(element, name, namespace):
    child = element.find("{%s}%s" % (namespace, name))
    if child is None:
        return ""
    return child.text or ""


def _our_element(stanza, namespace):
    return stanza.xml.find("{%s}m" % namespace)


def _new_cid():
    return str(uuid.uuid4())


class ClassroomIm(slixmpp.ClientXMPP):
    """Callbacks: on_room_message(RoomMessage), on_private_message(account,
    text), on_joined() (each time the room has taken us in),
    on_members_changed() (while we are in the room: on our join, which
    comes after the room listed everyone else, and on each presence of
    another member since; `occupants` holds the room as it is then)."""

    def __init__(self, account, password, xmpp, ca_file, nick, notify_ext, avatar=""):
        super().__init__("%s@%s" % (account, xmpp["domain"]), password)
        self.account = account
        self.domain = xmpp["domain"]
        self.muc_service = xmpp["muc"]
        self.upload_service = xmpp["upload"]
        self._server_address = (xmpp["host"], int(xmpp["port"]))
        self.ca_certs = ca_file
        self.ca_file = ca_file
        self.nick = nick
        self.notify_ext = notify_ext
        self.avatar = avatar
        self.room_jid = None
        self.joined = asyncio.Event()
        self.failed = asyncio.Event()
        self.occupants = {}  # nick -> account, from the real addresses the room reports
        self.standing = {}  # nick -> (role, affiliation) as the room reports them
        self.on_room_message = lambda message: None
        self.on_private_message = lambda account, text: None
        self.on_joined = lambda: None
        self.on_members_changed = lambda: None
        self._reflections = {}  # cid -> future resolved when the room echoes our message
        self._stopping = False
        self.register_plugin("xep_0030")
        self.register_plugin("xep_0199")
        self.register_plugin("xep_0363")
        self.add_event_handler("session_start", self._session_start)
        self.add_event_handler("failed_auth", self._failed_auth)
        self.add_event_handler("ssl_invalid_chain", self._untrusted_server)
        self.add_event_handler("disconnected", self._disconnected)
        # Every message, also events without a body (the library's own
        # message event skips those).
        self.register_handler(Callback("lumo message", StanzaPath("message"), self._message))
        self.register_handler(Callback("room presence", StanzaPath("presence"), self._presence))

    # ---- the connection ---------------------------------------------------

    def start(self, room_id):
        self.room_jid = "%s@%s" % (room_id, self.muc_service)
        self.connect(address=self._server_address, use_ssl=False, force_starttls=True)

    def stop(self):
        self._stopping = True
        self.disconnect()

    async def _session_start(self, _event):
        self.send_presence()
        self._join()

    def _failed_auth(self, _event):
        log.error("the server refused the account %s", self.account)
        self.failed.set()

    def _untrusted_server(self, error):
        # Not the school's server, or not its certificate: trying again would not change that.
        log.error("the server's certificate does not verify against %s: %s", self.ca_file, error)
        self.failed.set()

    def _disconnected(self, _event):
        self.joined.clear()
        self.occupants.clear()
        self.standing.clear()
        for future in self._reflections.values():
            if not future.done():
                future.set_exception(ConnectionError("the link to the server dropped"))
        self._reflections.clear()
        if not self._stopping and not self.failed.is_set():
            log.warning("link lost; connecting again in 1 s")
            asyncio.get_event_loop().call_later(1.0, self.connect, self._server_address, False, True)

    # ---- the class room -----------------------------------------------------

    def _join(self):
        presence = self.make_presence(pto="%s/%s" % (self.room_jid, self.nick))
        muc = ET.SubElement(presence.xml, "{%s}x" % MUC_NS)
        ET.SubElement(muc, "{%s}history" % MUC_NS, maxstanzas="0")
        ours = ET.SubElement(presence.xml, "{%s}m" % ROOM_NS, avatar=self.avatar)
        ET.SubElement(ours, "{%s}ext" % ROOM_NS).text = self.notify_ext
        presence.send()

    def _presence(self, presence):
        if presence["from"].bare != self.room_jid:
            return
        nick = presence["from"].resource
        if presence["type"] == "error":
            if nick != self.nick:
                return
            condition = presence["error"]["condition"]
            unique = "%s (%s)" % (self.nick, self.account)
            if condition == "conflict" and not self.nick.endswith(" (%s)" % self.account):
                # Someone has the display name already: the name with the account, which no one else has.
                log.warning("the nick %s is taken; joining as %s", self.nick, unique)
                self.nick = unique
                self._join()
                return
            log.error("the room refused the join: %s", condition)
            self.failed.set()
            return
        item = presence.xml.find("{%s}x/{%s}item" % (MUC_USER_NS, MUC_USER_NS))
        if presence["type"] == "unavailable":
            if nick == self.nick:
                # Out of the room we hear nothing of it; a join lists it anew.
                self.joined.clear()
                self.occupants.clear()
                self.standing.clear()
            else:
                self.occupants.pop(nick, None)
                self.standing.pop(nick, None)
                if self.joined.is_set():
                    self.on_members_changed()
            return
        real = item.get("jid", "") if item is not None else ""
        account = ""
        if real:
            jid = slixmpp.JID(real)
            account = jid.user if jid.domain == self.domain else ""
        self.occupants[nick] = account
        if item is not None:
            self.standing[nick] = (item.get("role", ""), item.get("affiliation", ""))
        if nick == self.nick and not self.joined.is_set():
            log.info("in room %s as %s", self.room_jid, nick)
            self.joined.set()
            self.on_joined()
        if self.joined.is_set():
            self.on_members_changed()

    async def member_present(self, ignored_accounts):
        """Returns once someone whose account is not among `ignored_accounts` is in the room."""
        while not any(account and account not in ignored_accounts for account in self.occupants.values()):
            await asyncio.sleep(OCCUPANT_POLL_S)

    async def send_room(self, msg_type, body="", attach="", ext="", fromext=""):
        """Sends one room message; returns its client id once the room echoed it."""
        if not self.joined.is_set():
            raise ConnectionError("not in the class room")
        cid = _new_cid()
        message = self.make_message(mto=self.room_jid, mtype="groupchat")
        if body:
            message["body"] = body
        message["id"] = cid
        ours = ET.SubElement(message.xml, "{%s}m" % ROOM_NS, type=str(msg_type), cid=cid)
        for name, text in (("attach", attach), ("ext", ext), ("fromext", fromext)):
            if text:
                ET.SubElement(ours, "{%s}%s" % (ROOM_NS, name)).text = text
        reflected = asyncio.get_event_loop().create_future()
        self._reflections[cid] = reflected
        message.send()
        try:
            await asyncio.wait_for(reflected, REFLECTION_TIMEOUT_S)
        except asyncio.TimeoutError:
            raise ConnectionError("the room did not take the message") from None
        finally:
            self._reflections.pop(cid, None)
        return cid

    async def set_voice(self, voiced):
        """Gives every member without a standing in the room (the students)
        the voice, or takes it: a muted room is moderated, so who comes in
        later has no voice either, and the server refuses their messages."""
        form = self._room_iq(MUC_OWNER_NS)
        fields = ET.SubElement(form.xml[0], "{%s}x" % DATA_NS, type="submit")
        for var, value in (("FORM_TYPE", "http://jabber.org/protocol/muc#roomconfig"),
                           ("muc#roomconfig_moderatedroom", "0" if voiced else "1")):
            field = ET.SubElement(fields, "{%s}field" % DATA_NS, var=var)
            ET.SubElement(field, "{%s}value" % DATA_NS).text = value
        await form.send(timeout=IQ_TIMEOUT_S)
        wanted, other = ("participant", "visitor") if voiced else ("visitor", "participant")
        for nick, (role, affiliation) in list(self.standing.items()):
            if nick == self.nick or affiliation not in ("", "none") or role != other:
                continue
            change = self._room_iq(MUC_ADMIN_NS)
            ET.SubElement(change.xml[0], "{%s}item" % MUC_ADMIN_NS, nick=nick, role=wanted)
            try:
                await change.send(timeout=IQ_TIMEOUT_S)
            except IqError as error:  # gone meanwhile: whoever comes back finds the room as it is now
                log.info("the voice of %s stays: %s", nick, error.condition)

    def _room_iq(self, namespace):
        iq = self.make_iq_set(ito=self.room_jid)
        iq.xml.append(ET.Element("{%s}query" % namespace))
        return iq

    def set_subject(self, text):
        message = self.make_message(mto=self.room_jid, mtype="groupchat")
        message["subject"] = text
        message.send()

    def _room_message(self, message):
        nick = message["from"].resource
        ours = _our_element(message, ROOM_NS)
        cid = ours.get("cid", "") if ours is not None else message["id"]
        if message["type"] == "error":
            future = self._reflections.get(cid)
            if future is not None and not future.done():
                future.set_exception(ConnectionError("the room refused the message"))
            return
        if not nick or message.xml.find("{%s}delay" % DELAY_NS) is not None:
            return  # from the room itself, or history
        if nick == self.nick:
            future = self._reflections.get(cid)
            if future is not None and not future.done():
                future.set_result(cid)
            return
        sender = self.occupants.get(nick, "")
        if not sender:
            return  # nobody the room vouches for
        msg_type = 0
        attach = ext = ""
        if ours is not None:
            try:
                msg_type = int(ours.get("type", ""))
            except ValueError:
                return
            attach = _child_text(ours, "attach", ROOM_NS)
            ext = _child_text(ours, "ext", ROOM_NS)
        elif not message["body"]:
            return
        self.on_room_message(RoomMessage(sender, nick, msg_type, message["body"], attach, ext))

    # ---- private messages -------------------------------------------------------

    def send_private(self, account, text):
        cid = _new_cid()
        message = self.make_message(mto="%s@%s" % (account, self.domain), mbody=text, mtype="chat")
        message["id"] = cid
        ET.SubElement(message.xml, "{%s}m" % CHAT_NS, type="0", cid=cid)
        message.send()
        return cid

    def _private_message(self, message):
        sender = message["from"]
        if sender.domain != self.domain or sender.bare == self.boundjid.bare:
            return
        if not message["body"] or message.xml.find("{%s}delay" % DELAY_NS) is not None:
            return
        self.on_private_message(sender.user, message["body"])

    def _message(self, message):
        if message["from"].bare == self.room_jid:
            self._room_message(message)
        elif message["type"] in ("chat", "normal"):
            self._private_message(message)

    # ---- pictures -------------------------------------------------------------------

    async def upload(self, name, data, content_type):
        """Puts the data on the upload service; returns the download address."""
        slot_iq = await self["xep_0363"].request_slot(slixmpp.JID(self.upload_service), name, len(data),
                                                      content_type)
        slot = slot_iq["http_upload_slot"]
        put_url = slot["put"]["url"]
        get_url = slot["get"]["url"]
        if not put_url.startswith("https://") or not get_url.startswith("https://"):
            raise ConnectionError("the upload service offered no HTTPS address")
        headers = {"Content-Type": content_type}
        for header in slot["put"].xml.findall("{%s}header" % slot.namespace):
            if header.get("name") in ("Authorization", "Cookie", "Expires"):
                headers[header.get("name")] = header.text or ""
        tls = ssl.create_default_context(cafile=self.ca_file)
        async with aiohttp.ClientSession() as session:
            async with session.put(put_url, data=data, headers=headers, ssl=tls) as answer:
                if answer.status not in (200, 201):
                    raise ConnectionError("the upload was refused (HTTP %d)" % answer.status)
        return get_url
