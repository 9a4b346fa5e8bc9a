-- Run by ardour7-lua for scripts/measure-idle.sh: a session on Ardour's Dummy backend (48 kHz,
-- 256 frames) with COUNT stereo tracks, each holding one instance of PLUGIN_URI (none when it is
-- empty), the transport stopped and no plug-in window open. Prints "READY" once every instance
-- runs, then idles until the file STOP_FILE exists, while the script measures the process.
-- With GO_FILE, it first prints "SESSION" once the session and its tracks run and adds the
-- plug-ins only when that file exists, so that the script can tell the threads they start from
-- Ardour's own.
--
-- Environment: PLUGIN_URI (may be empty; with PLUGIN_TYPE=VST3 the plug-in's name), PLUGIN_TYPE
-- (LV2, the default, or VST3), COUNT, SESSION_DIR, STOP_FILE, GO_FILE (optional).
-- Output lines: "SESSION", "READY <instances>", or "ERROR ...".

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then print ("ERROR no Dummy backend") return end
backend:set_buffer_size (256)

local uri = os.getenv ("PLUGIN_URI") or ""
local kind = os.getenv ("PLUGIN_TYPE") == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local count = tonumber (os.getenv ("COUNT") or "1")
local stop = os.getenv ("STOP_FILE")
local go = os.getenv ("GO_FILE") or ""

local function exists (path)
	local f = io.open (path, "r")
	if f then f:close () return true end
	return false
end

local s = create_session (os.getenv ("SESSION_DIR"), "idle", 48000)
if not s then print ("ERROR session") return end

local instances = 0
local tracks = Session:new_audio_track (2, 2, nil, count, "Idle", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
if go ~= "" then
	ARDOUR.LuaAPI.usleep (500000)
	print ("SESSION")
	io.stdout:flush ()
	while not exists (go) do
		ARDOUR.LuaAPI.usleep (100000)
	end
end
for track in tracks:iter () do
	if uri ~= "" then
		local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, kind, "")
		if proc:isnil () then print ("ERROR plug-in " .. uri .. " not found") close_session () return end
		track:add_processor_by_index (proc, 0, nil, true)
		instances = instances + 1
		proc = nil
	end
end
tracks = nil

-- A few cycles for every instance to have run before the measurement starts.
ARDOUR.LuaAPI.usleep (500000)
print ("READY " .. instances)
io.stdout:flush ()

-- The same polling in every session measured, with or without plug-ins.
while not exists (stop) do
	ARDOUR.LuaAPI.usleep (250000)
end
close_session ()
