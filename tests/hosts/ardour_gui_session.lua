-- Run by ardour7-lua for scripts/measure-closed-editor.sh: a session on Ardour's Dummy backend
-- with COUNT stereo tracks, each holding one instance of PLUGIN_URI (with PLUGIN_TYPE=VST3 the
-- plug-in's name), saved for Ardour's GUI to open, with no plug-in window open.
--
-- Environment: PLUGIN_URI, PLUGIN_TYPE (LV2, the default, or VST3), COUNT, SESSION_DIR,
-- SESSION_NAME. Output lines: "SAVED" or "ERROR ...".

local uri = os.getenv ("PLUGIN_URI") or ""
local kind = os.getenv ("PLUGIN_TYPE") == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local count = tonumber (os.getenv ("COUNT") or "1")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
if backend:isnil () then print ("ERROR no Dummy backend") return end
local s = create_session (os.getenv ("SESSION_DIR"), os.getenv ("SESSION_NAME"), 48000)
if not s then print ("ERROR session") return end
local tracks = Session:new_audio_track (2, 2, nil, count, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for track in tracks:iter () do
	if uri ~= "" then
		local proc = ARDOUR.LuaAPI.new_plugin (Session, uri, kind, "")
		if proc:isnil () then print ("ERROR plug-in " .. uri .. " not found") close_session () return end
		track:add_processor_by_index (proc, 0, nil, true)
	end
end
tracks = nil
Session:save_state ("", false, false, false, false, false)
print ("SAVED")
close_session ()
