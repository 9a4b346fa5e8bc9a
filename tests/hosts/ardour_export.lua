-- Run by ardour7-lua for scripts/check-lv2-hosts.sh: a session on Ardour's Dummy backend at 256
-- frames with one stereo track, a tone (ardour-transport-tone.lua, computed from the transport
-- position so that every export feeds the plug-in the same samples) into the plug-in, one lane
-- in Play mode, exported RENDERS times over 5 s as 32-bit float WAV (the preset of
-- ardour-float-wav.preset) into OUT_DIR/1, OUT_DIR/2, ... Ardour free-wheels during an export,
-- which the plug-in reads on its free-wheeling port.
--
-- LANE=filter (default): "Filter Freq" steps 2000 -> 500 Hz at 1 s, back at 2 s, again at 3 s
-- and back at 4 s, and between the exports the transport does what a user does: plays from
-- several points (across steps, to the end), stops and locates inside a 500 Hz span, and
-- "HQ Mode" goes on and off while stopped. LANE=hq: "HQ Mode" automated on at 1 s and off at
-- 3 s, nothing between the exports. Ardour takes the latency change of a switch up a varying
-- time later, which moves a region's audio (see the README) but not this tone, computed from
-- the transport position: these exports do not show it.
--
-- Environment: PLUGIN_URI, SESSION_DIR, OUT_DIR, RENDERS (default 3), LANE.
-- Output lines: "HISTORY <n> <what the transport did before export n>", "EXPORT <n> <true|false>".

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (256)

local uri = os.getenv ("PLUGIN_URI")
local out = os.getenv ("OUT_DIR")
local s = create_session (os.getenv ("SESSION_DIR"), "export", 48000)
if not s then print ("ERROR session") return end

local tl = Session:new_audio_track (2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tl:front ()
local tone = ARDOUR.LuaAPI.new_luaproc (Session, "Transport Tone")
if tone:isnil () then print ("ERROR no Transport Tone") close_session () return end
track:add_processor_by_index (tone, 0, nil, true)
local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
if proc:isnil () then print ("ERROR plug-in " .. uri .. " not found") close_session () return end
track:add_processor_by_index (proc, 1, nil, true)
local insert = proc:to_insert ()
local plug = insert:plugin (0)

local function control (label)
	for i = 0, plug:parameter_count () - 1 do
		if plug:parameter_is_input (i) and plug:parameter_is_control (i) and plug:parameter_label (i) == label then
			return insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
		end
	end
	return nil
end

local hq_lane = os.getenv ("LANE") == "hq"
local automated = control (hq_lane and "HQ Mode" or "Filter Freq")
local hq = control ("HQ Mode")
if automated == nil or hq == nil then print ("ERROR no HQ Mode or Filter Freq control") close_session () return end
local lane = automated:alist ()
lane:clear_list ()
local points
if hq_lane then
	points = { { 0, 0 }, { 47999, 0 }, { 48000, 1 }, { 143999, 1 }, { 144000, 0 }, { 240000, 0 } }
else
	-- Steps: each value holds until the next point.
	lane:set_interpolation (Evoral.InterpolationStyle.Discrete)
	points = { { 0, 2000 }, { 48000, 500 }, { 96000, 2000 }, { 144000, 500 }, { 192000, 2000 }, { 240000, 2000 } }
end
for _, p in ipairs (points) do
	lane:add (Temporal.timepos_t (p[1]), p[2], false, false)
end
automated:set_automation_state (ARDOUR.AutoState.Play)

local function locate (at)
	Session:request_locate (at, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (200000)
end
local function play (from, ms)
	locate (from)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (ms * 1000)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (300000)
end
local function set_hq (value)
	hq:set_value (value, PBD.GroupControlDisposition.NoGroup)
	ARDOUR.LuaAPI.usleep (300000)
end
-- What the transport does before each export (the first two: nothing), in turn.
local histories = {
	{ "nothing", function () end },
	{ "nothing", function () end },
	{ "played across the first step, stopped at 1.5 s (500 Hz)", function () play (60000, 500) end },
	{ "nothing", function () end },
	{ "located to 3.5 s (500 Hz)", function () locate (168000) end },
	{ "played from 0 to the end", function () play (0, 5500) end },
	{ "HQ Mode on and off, stopped", function () set_hq (1) set_hq (0) end },
	{ "played from 2.5 s, stopped at 3.5 s, located to 1.2 s", function () play (120000, 1000) locate (57600) end },
	{ "HQ Mode on, played from 3.2 s, HQ Mode off, stopped", function () set_hq (1) play (153600, 500) set_hq (0) end },
	{ "nothing", function () end },
}

-- The engine runs in real time for a moment first, as a session does before its export.
ARDOUR.LuaAPI.usleep (500000)
for n = 1, tonumber (os.getenv ("RENDERS") or "3") do
	if not hq_lane then
		local history = histories[(n - 1) % #histories + 1]
		history[2] ()
		print ("HISTORY " .. n .. " " .. history[1])
	end
	local folder = out .. "/" .. n
	os.execute ("mkdir -p '" .. folder .. "'")
	local ex = Session:simple_export ()
	ex:set_name ("render")
	ex:set_folder (folder)
	if not ex:set_preset ("6a1e0b3c-5f0f-4d6e-9a51-2f4c6b1d7e01") then print ("ERROR no float WAV preset") end
	ex:set_range (0, 240000)
	print ("EXPORT " .. n .. " " .. tostring (ex:run_export ()))
	ex = nil
end

-- The script's references go before the session does: Ardour frees a route the script still
-- held after its engine has stopped, and crashes there.
hq = nil automated = nil lane = nil plug = nil insert = nil proc = nil tone = nil track = nil tl = nil
collectgarbage ()
close_session ()
