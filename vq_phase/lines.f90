                                call su_surf('tf',0.E0,0.E0,0.E0,1.E0,  &
                                             1.E0,2.5E1,0.E0,0.E0)     ! setup sf2
                                call vq_transmit(psi(1),surf,'f',0.E0) ! transmit rs2 through sf2
