# The folders of src/ as layers, from the bottom up; each layer uses only layers declared before
# it. Both builds make their libraries of these declarations (cmake/Layers.cmake).
cvnt_layer(NAME text FOLDERS text)
cvnt_layer(NAME net FOLDERS net)
cvnt_layer(NAME os FOLDERS os USES net)
cvnt_layer(NAME settings FOLDERS settings export/common USES os net)
cvnt_layer(NAME client FOLDERS client USES settings os)
cvnt_layer(NAME framework FOLDERS framework USES os net text)
cvnt_layer(NAME protocol FOLDERS protocol USES framework os net text)
cvnt_layer(NAME discovery FOLDERS discovery USES protocol framework settings os net text)
cvnt_layer(NAME configure FOLDERS configure USES discovery protocol framework settings os net text)
cvnt_layer(NAME entry FOLDERS entry USES configure discovery protocol framework client settings os net text)

# Two headers granted by name, where the layout places a class above its user:
# Every Windows Sockets call of the sockets and socket addresses goes through the socket
# library's run-time binding, which the layout keeps with the settings.
cvnt_layer_exception(net settings settings/IpLibrary.h)
# The configuration factory creates the bottom of the configuration chain, the agent that owns
# the Configure's socket; the layout keeps it with the discovery agents, built on the same
# AgentChannel.
cvnt_layer_exception(protocol discovery discovery/ConfigurationAgent.h)
