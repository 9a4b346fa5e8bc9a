ardour_gui_checks() { :; }
