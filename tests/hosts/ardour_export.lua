-- Run by ardour7-lua for scripts/check-lv2-hosts.sh: a session on Ardour's Dummy backend with one
-- stereo track, a tone (ardour-transport-tone.lua, computed from the transport position so that
-- every export feeds the plug-in the same samples) into the plug-in, "HQ Mode" automated on at
-- 1 s and off at 3 s (Play), exported RENDERS times over 5 s as 32-bit float WAV (the preset of
-- ardour-float-wav.preset) into OUT_DIR/1, OUT_DIR/2, ... Ardour free-wheels during an export,
-- which the plug-in reads on its free-wheeling port.
--
-- Environment: PLUGIN_URI, SESSION_DIR, OUT_DIR, RENDERS (default 3).
-- Output lines: "EXPORT <n> <true|false>".

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (1024)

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

local hq = nil
for i = 0, plug:parameter_count () - 1 do
	if plug:parameter_is_input (i) and plug:parameter_is_control (i) and plug:parameter_label (i) == "HQ Mode" then
		hq = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
	end
end
if hq == nil then print ("ERROR no HQ Mode control") close_session () return end
local lane = hq:alist ()
lane:clear_list ()
for _, p in ipairs ({ { 0, 0 }, { 47999, 0 }, { 48000, 1 }, { 143999, 1 }, { 144000, 0 }, { 240000, 0 } }) do
	lane:add (Temporal.timepos_t (p[1]), p[2], false, false)
end
hq:set_automation_state (ARDOUR.AutoState.Play)

-- The engine runs in real time for a moment first, as a session does before its export.
ARDOUR.LuaAPI.usleep (500000)
for n = 1, tonumber (os.getenv ("RENDERS") or "3") do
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
hq = nil lane = nil plug = nil insert = nil proc = nil tone = nil track = nil tl = nil
collectgarbage ()
close_session ()
